#include "smpp/pdu/DeliverReadContext.h"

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
    QString header = CHelper::GetHexShortMessageString(Message, n, true);
    while (!header.isEmpty()) {
        const int iei = CHelper::HexToDecimal(CHelper::GetHexInteger(header, 2, true));
        if (iei != 0)
            break;
        const int m = CHelper::HexToDecimal(CHelper::GetHexInteger(header, 2, true));
        QString data = CHelper::GetHexShortMessageString(header, m, true);
        if (m < 3)
            throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"));
        context.concatRefNum = CHelper::HexToDecimal(data.mid(0, 2));
        context.concatTotalSegments = CHelper::HexToDecimal(data.mid(2, 2));
        context.concatSegmentSeqnum = CHelper::HexToDecimal(data.mid(4, 2));
    }
}
