#include "common/ErrorRecord.h"
#include "smpp/socket/MSocketSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(SocketSupport, ErrorTextsAndUnknownCodes)
{
    const struct { int32_t code; const char *text; } cases[] = {
        {10061, "Connection refused."},
        {10054, "Connection reset by peer."},
        {10048, "Address already in use."},
        {10047, "Address family not supported by protocol family."},
        {11001, "Host not found."},
        {11004, "Valid name, no data record of requested type."},
        {10109, "Class type not found."},
        {10059, "Unknown error."},
        {0, "Unknown error."},
        {40006, "Unknown error."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MSocketSupport::WinsockErrorText(c.code), QString::fromLatin1(c.text)) << c.code;

    int known = 0;
    for (int32_t code = 10000; code < 11100; ++code)
        known += MSocketSupport::WinsockErrorText(code) != u"Unknown error.";
    EXPECT_EQ(known, 44);
}

TEST(SocketSupport, WordsAndPorts)
{
    EXPECT_EQ(MSocketSupport::LoWord(0x8001FFFEu), 0xFFFE);
    EXPECT_EQ(MSocketSupport::HiWord(0x8001FFFEu), 0x8001);
    EXPECT_GE(MSocketSupport::HiWord(0xFFFF0000u), 32768);

    EXPECT_EQ(MSocketSupport::UnsignedToInteger(65535), -1);
    EXPECT_EQ(MSocketSupport::UnsignedToInteger(32768), -32768);
    EXPECT_EQ(MSocketSupport::UnsignedToInteger(0), 0);
    EXPECT_EQ(MSocketSupport::IntegerToUnsigned(-1), 65535);
    EXPECT_EQ(MSocketSupport::IntegerToUnsigned(1234), 1234);
    for (int32_t bad : {65536, -1, 70000}) {
        try {
            MSocketSupport::UnsignedToInteger(bad);
            ADD_FAILURE() << bad;
        } catch (const ErrorException &e) {
            EXPECT_EQ(e.record().number, 6);
        }
    }
}

TEST(SocketSupport, PlatformErrorsMapToWindowsSocketsNumbers)
{
    const struct { int err; int32_t code; } cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {ECONNABORTED, 10053},
        {EADDRINUSE, 10048}, {EISCONN, 10056}, {ENOTCONN, 10057}, {EALREADY, 10037},
        {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051}, {EWOULDBLOCK, 10035}, {ENOTSOCK, 10038},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MSocketSupport::winsockError(c.err), c.code) << c.err;
        EXPECT_NE(MSocketSupport::WinsockErrorText(c.code), u"Unknown error.");
    }
}
