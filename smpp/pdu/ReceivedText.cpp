#include "smpp/pdu/ReceivedText.h"

#include "common/Windows1252.h"

QString receivedText(const QByteArray &octets, int32_t dataCoding)
{
    if (dataCoding != 8 && dataCoding != 24)
        return Windows1252::toUnicode(octets);
    QString out;
    out.reserve((octets.size() + 1) / 2);
    for (qsizetype i = 0; i < octets.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(octets.at(i));
        if (i + 1 < octets.size())
            out.append(QChar(char16_t((hi << 8) | static_cast<unsigned char>(octets.at(i + 1)))));
        else
            out.append(QChar(char16_t(hi)));
    }
    return out;
}
