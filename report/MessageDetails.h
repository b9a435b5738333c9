#pragma once

#include <QString>

#include <functional>

// What the details window shows of one report row.
struct MessageDetails {
    QString from;
    QString to;
    QString account;
    QString messageText;
    QString dateTime;
    QString dateTimeCaption; // "Received On" or "Sent On"
    QString charCount;       // "(n chars.)"

    // From the row's cells by column key.
    static MessageDetails fromRow(const std::function<QString(const QString &key)> &cell, bool incoming);
    static QString charCountCaption(const QString &messageText);
};
