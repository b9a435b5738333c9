#pragma once

#include <QByteArrayView>

#include <cstdint>

// The concatenation element of an SMS user data header (3GPP TS 23.040
// 9.2.3.24.1 and .8): element 00 with an 8-bit reference or 08 with a 16-bit
// one, wherever it stands among the header's elements. The SMPP and the modem
// receive paths both read it here, so that both join the same parts.
struct ConcatElement {
    enum class Outcome {
        Found,    // the first readable concatenation element
        Absent,   // the header holds none
        CutShort, // an element runs past the header
    };

    // Walks the header's elements (the octets after its length octet).
    static ConcatElement read(QByteArrayView elements);

    Outcome outcome = Outcome::Absent;
    int32_t refNum = 0;
    int32_t totalSegments = 1;
    int32_t segmentSeqnum = 1;
    // The length of the first concatenation element too short to hold its
    // values (skipped), or -1.
    int shortElementLength = -1;
};
