#pragma once

#include "server/config/ValidationResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class DbResultSet;

// The keyword processor editor's fields, named after their controls, and
// its rules: the connection lists' partition, the add-keyword checks and the
// checks of OK.
struct KeywordProcessorForm {
    static constexpr int MaxKeywords = 5;

    QString txtServiceName;
    QString txtLocation;
    QString txtProgId;
    bool chkActivateLog = true;
    bool chkDisabled = false;
    QStringList keywords;          // lvwCommands, in list order
    QList<qint32> acceptingIds;    // the checked items of lvwInAccount, in list order
    qint32 replyId = 0;            // the checked item of lvwOutAccount, 0 none

    struct Item {
        QString key;  // "AC" followed by the id
        QString text; // NAME (BIND_MODE)
    };
    struct Partition {
        QList<Item> accepting;
        QList<Item> reply;
    };
    // Receivers and transceivers accept, transmitters and transceivers reply.
    static Partition LoadAccounts(DbResultSet accounts);

    // The owner's name when another live processor has the keyword.
    using CommandOwner = std::function<std::optional<QString>(const QString &keyword)>;
    // The add-keyword checks on the typed text; the text to add when they pass.
    static ValidationResult checkKeyword(const QString &typed, const QStringList &listed,
                                         const CommandOwner &CommandDefined, QString *added);

    // Whether the path's file part names a shared library.
    static bool isLibraryFile(const QString &path);
    static QString progIdNote();

    struct Lookups {
        std::function<bool(const QString &trimmedName)> nameInUse;
    };
    ValidationResult Data_is_Valid(const QString &loadedName, const Lookups &lookups) const;
};
