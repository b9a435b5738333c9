#pragma once

#include <QList>
#include <QString>

// The "+CMGL:" listing of a modem in PDU mode, read line by line: a
// "+CMGL: <index>,<stat>,[<alpha>],<length>" line followed by its PDU line.
// A malformed entry is written as the library's error block
// ("Error occured. Sub: ParseMessageList()") and skipped; the rest is read.
class MessageList
{
public:
    struct Entry {
        int index = 0;
        int status = 0;
        QString pdu; // NUL characters removed

        bool operator==(const Entry &) const = default;
    };

    // The received entries (status 0 unread, 1 read) in list order.
    static QList<Entry> parse(const QString &reply);
};
