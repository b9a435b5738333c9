#pragma once

#include "server/config/KeywordProcessorForm.h"

#include <QString>
#include <QStringList>

#include <optional>

class IBaseData;

// SMS_SERVICE with its keywords (SMS_SERVICECOMMANDS) and accepting
// connections (SMS_SERVICEACCOUNT) for the keyword processor editor.
// Failures throw ErrorException.
class KeywordProcessorRepository
{
public:
    struct Loaded {
        bool found = false;
        KeywordProcessorForm form;
        QString LoadedName;
        QString LoadedType;
        int LoadedDisabled = 0;
    };

    KeywordProcessorRepository(IBaseData &data, const QString &connectionString);

    KeywordProcessorForm::Partition accounts() const;
    // The row, its keywords in stored order and its links (ids); an id that
    // is no whole number finds nothing (logged).
    Loaded load(const QString &serviceId) const;
    // The owner's NAME when another live processor (than serviceId, empty for
    // a new one) has the keyword, compared upper-cased.
    std::optional<QString> CommandDefined(const QString &keyword, const QString &serviceId) const;
    bool nameInUse(const QString &trimmedName) const;

    // The row (inserted when serviceId is empty), keywords and links in one
    // transaction; the processor's id.
    qint32 save(const KeywordProcessorForm &form, const QString &serviceId, bool forceDisable) const;
    void disable(const QString &serviceId) const;

private:
    IBaseData &m_data;
    QString m_connectionString;
};
