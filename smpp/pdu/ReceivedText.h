#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Text of received message octets by their data_coding: 8 (UCS-2) and 24
// (UCS-2 flash) as UTF-16BE, two octets a character (a last odd octet by
// itself); every other coding through the Windows-1252 table.
QString receivedText(const QByteArray &octets, int32_t dataCoding);
