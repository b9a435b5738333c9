#pragma once

#include <QDateTime>
#include <QString>

// The system's general date format, "yyyy-MM-dd HH:mm:ss", in local time.
// The time is always printed, midnight included, so log lines line up and
// sort as text.
QString logDateTime(const QDateTime &when = QDateTime::currentDateTime());
