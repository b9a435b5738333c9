#pragma once

#include <cstdint>

// The system stores ERMES, Internet and WAP client id as 16, 20 and 24;
// SMPP 3.4 has them as 0x0A, 0x0E and 0x12. Every other value passes unchanged.
inline int32_t npiToWire(int32_t npi)
{
    switch (npi) {
    case 16: return 0x0A;
    case 20: return 0x0E;
    case 24: return 0x12;
    default: return npi;
    }
}

inline int32_t npiFromWire(int32_t octet)
{
    switch (octet) {
    case 0x0A: return 16;
    case 0x0E: return 20;
    case 0x12: return 24;
    default: return octet;
    }
}
