#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the task's recipient list: its columns as the list holds them.
struct TaskRecipient {
    enum Icon { ErpOrEventIcon = 1, ContactIcon = 2, GroupIcon = 3 };

    QString text; // four blanks, then the name
    QString description;
    QString CONTACT_TYPE;
    QString CONTACT_CODE;
    QString SMS_ABGROUPS_ID;
    QString UNIQUE_KEY;
    int icon = ErpOrEventIcon;

    bool operator==(const TaskRecipient &) const = default;

    static QString GetContactType(const QString &contactType, const QString &contactCode, const QString &groupId);
    static QString GetORVANTEContactTypeDesc(const QString &classCode);
    static QString GetUniqueKey(const QString &contactType, const QString &contactCode, const QString &groupId);

    // A stored recipient row: picture 3 with a group id, 2 otherwise.
    static TaskRecipient stored(const QString &name, const QString &contactType, const QString &contactCode,
                                const QString &groupId);
    // An event variable chosen as recipient.
    static TaskRecipient eventData(const QString &variableName);

    // Appends each new recipient whose key the list does not hold yet; the
    // recipient entries of the address book are read by RecipientEntry and
    // entries of another kind are skipped.
    static void addUnique(QList<TaskRecipient> &list, const TaskRecipient &recipient);
    static void addEntries(QList<TaskRecipient> &list, const QStringList &entries);
};
