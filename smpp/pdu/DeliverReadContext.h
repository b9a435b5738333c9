#pragma once

#include <QString>

#include <cstdint>

// What reading one deliver_sm leaves behind: the UDHI flag of its esm_class
// and the concatenation values of its user data header.
struct DeliverReadContext {
    bool udhi = false;
    int32_t concatRefNum = 0;
    int32_t concatTotalSegments = 1;
    int32_t concatSegmentSeqnum = 1;

    // The values of the thread's last deliver_sm, used by a CTLV read on its own.
    static DeliverReadContext &thread();
};

// Takes a user data header (its length octet first) off the front of hex
// text; its concatenation element (00 or 08, wherever it stands) sets the
// context's values. Throws ErrorException on a header cut short or a
// concatenation element too short to read.
void ParseConcatUDH(QString &Message, DeliverReadContext &context);
