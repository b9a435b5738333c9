#pragma once

#include "server/compose/CleanupTransaction.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The statements that end one soft-deleted record with the rows that hang
// on it, in their order, the id bound to each.
class PurgePlan
{
public:
    static QList<CleanupTransaction::Step> statements(const QString &kind, qint32 id);
};
