#pragma once

#include "platform/db/SqlText.h"

#include <QString>

// Every statement the alert task editor runs on the ERP objects, one SqlText
// each, chosen by the server's DBType word. Every value is bound.
namespace ErpStatements {

// Loading the editor.
SqlText moduleName();
SqlText event();
SqlText eventVariables();
SqlText taskFilters();
SqlText newTaskFilters();
SqlText multipleValues();
SqlText taskRecipients();
SqlText liveStores();
SqlText allocatedStores();

// The pickers.
SqlText eventVariablesPlaced(bool withPlacement); // placement bound first when given
SqlText eventByCode();

// Checks and saving.
SqlText taskNameInUse();
SqlText taskRow();
SqlText deleteRecipients();
SqlText deleteFilterValues();
SqlText deleteFilters();
SqlText clock();
SqlText updateTask();
SqlText insertFilterValue();
SqlText insertRecipient();
SqlText recipientText();
SqlText deleteAllocation();
SqlText insertAllocation();

// Tables written through DbInsertCommand, their CODE read back.
inline const QString TasksTable = QStringLiteral("KVS$TASKS");
inline const QString FiltersTable = QStringLiteral("KVS$TASK_FILTER");
// Procedures, called through DbConnection::callProcedure in the dialect's form.
inline const QString PosRegistration = QStringLiteral("p_kvs$postasks_ins");
inline const QString ProcessRecurrence = QStringLiteral("DB_PKG_NOTIFICATION.PROCESS_RECCURENCE_TASKS");

} // namespace ErpStatements
