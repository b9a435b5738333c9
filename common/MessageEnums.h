#pragma once

#include <cstdint>

// Enumerations of the message record. Scoped with a fixed 32-bit base so a
// stored number outside the named values stays representable.

enum class NumberTons : int32_t {
    tonUNKNOWN = 0,
    tonInternational = 1,
    tonNational = 2,
    tonNetwork_Specific = 3,
    tonSubscriber_Number = 4,
    tonAlphaNumeric = 5,
    tonAbbreviated = 6,
};

// The last three are the system's stored numbers, not the SMPP 3.4 ones;
// the PDU classes translate them on the wire.
enum class NumericPlanIndicators : int32_t {
    npiUnknown = 0,
    npiISDN = 1,
    npiData = 3,
    npiTelex = 4,
    npiLandMobile = 6,
    npiNational = 8,
    npiPrivate = 9,
    npiERMES = 16,
    npiInternet = 20,
    npiWAPClientId = 24,
};

enum class Priority : int32_t {
    Level0 = 0,
    Level1 = 1,
    Level2 = 2,
    Level3 = 3,
};

// The record's own receipt flag: zero asks for a receipt.
enum class RegisteredDelivery : int32_t {
    AckRequired = 0,
    AckNotRequired = 1,
};

enum class DataCodingTypes : int32_t {
    SMSCDefaultAlphabet = 0,
    IA5 = 1,
    OctetUnspecifiedB = 2,
    Latin = 3,
    OctetUnspecifiedA = 4,
    JIS = 5,
    Cyrllic = 6,
    Hebrew = 7,
    UCS2 = 8,
    PictogramEncoding = 9,
    MusicCodes = 10,
    ExtendedKanji = 13,
    KS = 14,
    GSMFlashSMS = 24, // UCS-2 with message class 0
    GSMMWIcontrolD1 = 192,
    GSMMWIcontrolD2 = 208,
    GSMmessageClassControl = 240,
};
