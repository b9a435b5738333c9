#include "common/ConcatElement.h"

ConcatElement ConcatElement::read(QByteArrayView elements)
{
    ConcatElement result;
    auto octet = [&](qsizetype at) { return int(static_cast<unsigned char>(elements.at(at))); };
    for (qsizetype at = 0; at < elements.size();) {
        if (elements.size() - at < 2) {
            result.outcome = Outcome::CutShort;
            return result;
        }
        const int iei = octet(at);
        const int length = octet(at + 1);
        const qsizetype data = at + 2;
        at = data + length;
        if (at > elements.size()) {
            result.outcome = Outcome::CutShort;
            return result;
        }
        if (result.outcome == Outcome::Found || (iei != 0x00 && iei != 0x08))
            continue;
        const int needed = iei == 0x00 ? 3 : 4;
        if (length < needed) {
            if (result.shortElementLength < 0)
                result.shortElementLength = length;
            continue;
        }
        const qsizetype values = data + (iei == 0x08 ? 2 : 1);
        result.refNum = iei == 0x00 ? octet(data) : octet(data) * 256 + octet(data + 1);
        result.totalSegments = octet(values);
        result.segmentSeqnum = octet(values + 1);
        result.outcome = Outcome::Found;
    }
    return result;
}
