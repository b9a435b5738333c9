#include "smpp/pdu/DeliverReadContext.h"

#include "common/ConcatElement.h"
#include "common/ErrorRecord.h"
#include "smpp/pdu/CHelper.h"

DeliverReadContext &DeliverReadContext::thread()
{
    thread_local DeliverReadContext context;
    return context;
}

void ParseConcatUDH(QString &Message, DeliverReadContext &context)
{
    const int n = CHelper::HexToDecimal(CHelper::GetHexInteger(Message, 2, true));
    const QString header = CHelper::GetHexShortMessageString(Message, n, true);
    const ConcatElement concat = ConcatElement::read(CHelper::bytesOfHex(header));
    if (concat.outcome == ConcatElement::Outcome::CutShort || concat.shortElementLength >= 0)
        throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"));
    if (concat.outcome == ConcatElement::Outcome::Found) {
        context.concatRefNum = concat.refNum;
        context.concatTotalSegments = concat.totalSegments;
        context.concatSegmentSeqnum = concat.segmentSeqnum;
    }
}
