#include "server/events/TaskStore.h"

#include "server/events/ErpSession.h"
#include "server/events/ErpStatements.h"
#include "server/events/TaskText.h"

#include <QVariant>

namespace {

QVariant nullInt() { return QVariant(QMetaType::fromType<qint32>()); }
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

void writeFilters(ErpSession &session, const TaskForm &form, qint32 taskCode)
{
    const QStringList columns{QStringLiteral("KVS$TASKS_CODE"),      QStringLiteral("SEQ"),
                              QStringLiteral("JOIN_CONDITION"),      QStringLiteral("KVS$EVENT_VARS_NAME"),
                              QStringLiteral("OPERATOR"),            QStringLiteral("MULTISELECT"),
                              QStringLiteral("VALUE")};
    for (const FilterCondition &row : form.filters) {
        const qint16 seq = FilterCondition::seqNumber(row.SEQ);
        const bool in = FilterCondition::IsMultiSelectOperator(row.OPERATOR);
        const qint32 filterCode = session.insert(
            ErpStatements::FiltersTable, columns,
            {taskCode, qint32(seq), seq == 1 ? QStringLiteral("AND") : row.JOIN_CONDITION, row.KVS$EVENT_VARS_NAME,
             row.OPERATOR, in ? QStringLiteral("Y") : QStringLiteral("N"), row.VALUE});
        if (!in)
            continue;
        for (const MultipleValueRows::Row &value : form.multipleValues.forSeq(seq))
            session.execute(ErpStatements::insertFilterValue(), {filterCode, value.VALUE});
    }
}

void writeRecipients(ErpSession &session, const TaskForm &form, qint32 taskCode)
{
    for (const TaskRecipient &recipient : form.recipients) {
        const bool group = !recipient.SMS_ABGROUPS_ID.isEmpty();
        session.execute(ErpStatements::insertRecipient(),
                        {taskCode, group ? QVariant(ErpSession::code(recipient.SMS_ABGROUPS_ID)) : nullInt(),
                         group ? nullText() : QVariant(recipient.CONTACT_CODE), recipient.CONTACT_TYPE});
    }
}

void registerPosTask(ErpSession &session, const TaskForm &form, qint32 taskCode, const QString &recipientText,
                     const QString &filterExists, const QString &state)
{
    session.call(ErpStatements::PosRegistration,
                 {taskCode, ErpSession::code(form.EventCode), form.txtTaskName, TaskText::removeCrLf(form.rtAlertText),
                  filterExists, state, TaskText::posExpression(form.rtAlertText, recipientText)});
    if (PosStore::sortedCodes(form.allocatedStores) == form.AllocatedStoreCodes)
        return;
    session.execute(ErpStatements::deleteAllocation(), {form.isNewTask() ? 0 : ErpSession::code(form.TaskCode)});
    for (const PosStore &store : form.allocatedStores)
        session.execute(ErpStatements::insertAllocation(), {taskCode, ErpSession::code(store.code)});
}

} // namespace

TaskStore::TaskStore(QString connectionString, QString dbType)
    : m_connectionString(std::move(connectionString)), m_dbType(std::move(dbType))
{
}

bool TaskStore::nameInUse(const QString &upperName) const
{
    ErpSession session(m_connectionString, m_dbType);
    return !session.query(ErpStatements::taskNameInUse(), {upperName}).isEmpty();
}

TaskStore::Saved TaskStore::save(const TaskForm &form, const QString &scheduleText) const
{
    Saved saved;
    try {
        ErpSession session(m_connectionString, m_dbType);
        session.begin();
        try {
            const qint32 eventCode = ErpSession::code(form.EventCode);
            qint32 taskCode = 0;
            if (!form.isNewTask()) {
                taskCode = ErpSession::code(form.TaskCode);
                if (session.query(ErpStatements::taskRow(), {taskCode}).isEmpty())
                    throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has "
                                                              "been deleted."));
                session.execute(ErpStatements::deleteRecipients(), {taskCode});
                session.execute(ErpStatements::deleteFilterValues(), {taskCode});
                session.execute(ErpStatements::deleteFilters(), {taskCode});
            }
            DbResultSet clock = session.query(ErpStatements::clock());
            const QVariant now = clock.value(0);

            const QString filterExists = form.filters.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y");
            const QString state = form.chkTaskActive ? QStringLiteral("I") : QStringLiteral("A");
            const QVariantList values{eventCode, form.txtTaskName, form.rtAlertText, filterExists,
                                      scheduleText, state, now};
            if (form.isNewTask()) {
                taskCode = session.insert(ErpStatements::TasksTable,
                                          {QStringLiteral("KVS$EVENTS_CODE"), QStringLiteral("NAME"),
                                           QStringLiteral("TEXT"), QStringLiteral("FILTER_EXISTS"),
                                           QStringLiteral("SCHEDULE"), QStringLiteral("STATE"),
                                           QStringLiteral("LASTMODIFIEDON")},
                                          values);
            } else {
                session.execute(ErpStatements::updateTask(), QVariantList(values) << taskCode);
            }
            saved.CODE = taskCode;
            saved.SavedNodeKey = QStringLiteral("RT") + QString::number(taskCode);

            writeFilters(session, form, taskCode);
            writeRecipients(session, form, taskCode);

            DbResultSet recipients = session.query(ErpStatements::recipientText(), {taskCode});
            QString recipientText;
            for (recipients.moveFirst(); !recipients.isEof(); recipients.moveNext())
                recipientText = recipients.text(QStringLiteral("RSPT"));

            if (form.IsPOSTask)
                registerPosTask(session, form, taskCode, recipientText, filterExists, state);
            if (form.EventScheduleType == QLatin1String("R"))
                session.call(ErpStatements::ProcessRecurrence, {taskCode, 0});
            session.commit();
            saved.ok = true;
        } catch (...) {
            session.rollback();
            throw;
        }
    } catch (const ErrorException &e) {
        saved = Saved{};
        saved.error = e.record();
    }
    return saved;
}
