#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace impexp {

// What every row of one run shares.
struct ImportRowSettings {
    QString prefix;               // trimmed prefix box
    bool onlyIfNotPresent = false;
    qint32 userId = 0;            // USER_ID: the user's id for a local target, 0 shared
    qint32 folderId = 0;          // FOLDER_ID
};

// One source row turned into a contact row, or refused with its log line.
struct ImportRow {
    QVariantList values; // bound in the order of ImportRowBuilder::columns()
    QString firstName;
    QString mobile;      // after the prefix rule
    QString rejection;   // the import log line; empty when the row is accepted
    bool accepted() const { return rejection.isEmpty(); }
};

// The checks and conversions of one row of the import run.
class ImportRowBuilder
{
public:
    // The 22 columns of the contact insert, in binding order.
    static const QStringList &columns();
    // The 20 field names the values are read by.
    static const QStringList &fieldNames();

    // valueOf gives a field's text by name; recordNo counts preview rows from 1.
    static ImportRow build(const std::function<QString(const QString &)> &valueOf, const ImportRowSettings &settings,
                           qint32 recordNo);

    // The mobile number with the prefix applied.
    static QString withPrefix(const QString &mobile, const QString &prefix, bool onlyIfNotPresent);
};

} // namespace impexp
