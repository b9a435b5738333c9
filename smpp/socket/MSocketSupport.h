#pragma once

#include <QString>

#include <cstdint>

// What the socket object keeps of the Windows Sockets support module: the
// error texts, the word and port helpers and the mapping of platform errors
// to Windows Sockets numbers, which the system reports and stores.
class MSocketSupport
{
public:
    // The English text of a Windows Sockets code; "Unknown error." otherwise.
    static QString WinsockErrorText(int32_t code);

    static uint16_t LoWord(uint32_t value) { return uint16_t(value & 0xFFFFu); }
    static uint16_t HiWord(uint32_t value) { return uint16_t(value >> 16); }

    // 0 to 65535 as a 16-bit pattern; outside that range ErrorException 6.
    static int16_t UnsignedToInteger(int32_t value);
    // A 16-bit pattern as 0 to 65535.
    static int32_t IntegerToUnsigned(int16_t value) { return value < 0 ? value + 65536 : value; }

    // The Windows Sockets number of an errno value (ECONNREFUSED 10061, ...);
    // 10107 "System call failure." for one without a counterpart.
    static int32_t winsockError(int errnoValue);
};
