#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <sstream>

// A test that needs a real part of the test set-up (the database server, the
// SMSC peer, Node.js, a pseudo-terminal) and finds it missing. Outside CI it
// is skipped with the reason; with CI=true it fails with the reason, so a
// broken install step cannot pass CI with the test unrun.
//
//   if (!SmscPeer::available())
//       QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
//
// The argument is a stream expression ("no pseudo-terminal: " << text). Like
// GTEST_SKIP and FAIL it returns from the calling void function.
namespace QovaTesting {

inline bool realPartsRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace QovaTesting

#define QOVA_MISSING_PART(why)                                                                  \
    do {                                                                                        \
        std::ostringstream qova_missing_part_;                                                  \
        qova_missing_part_ << why;                                                              \
        if (::QovaTesting::realPartsRequired())                                                 \
            FAIL() << "missing with CI=true: " << qova_missing_part_.str();                     \
        GTEST_SKIP() << qova_missing_part_.str();                                               \
    } while (0)
