#include "server/events/TaskLoader.h"

#include "server/console/IBaseData.h"
#include "server/events/ErpSession.h"
#include "server/events/ErpStatements.h"
#include "server/events/OracleScheduler.h"
#include "server/events/RecurrenceSchedule.h"

namespace {

[[noreturn]] void noCurrentRecord()
{
    throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QList<FilterCondition> conditions(DbResultSet &rows)
{
    QList<FilterCondition> list;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        FilterCondition condition;
        for (const QString &key : FilterCondition::columnKeys())
            condition.setCell(key, rows.text(key));
        list.append(condition);
    }
    // The first condition joins nothing, whatever was stored.
    if (!list.isEmpty())
        list.first().JOIN_CONDITION.clear();
    return list;
}

QList<MultipleValueRows::Row> values(DbResultSet &rows)
{
    QList<MultipleValueRows::Row> list;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        list.append({rows.toInt(QStringLiteral("FILTER_CODE")), rows.toInt(QStringLiteral("SEQ")),
                     rows.text(QStringLiteral("EVENTVARIABLE")), rows.text(QStringLiteral("VALUE"))});
    return list;
}

QList<PosStore> stores(DbResultSet rows, const QString &code, const QString &name, const QString &alias)
{
    QList<PosStore> list;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        list.append({QStringLiteral("CD") + rows.text(code), rows.text(name), rows.text(alias), rows.text(code), false});
    return list;
}

} // namespace

QString TaskData::lookupSql(const QString &variableName) const
{
    DbResultSet rows = EventVariableRows;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        if (rows.text(QStringLiteral("NAME")) == variableName)
            return rows.text(QStringLiteral("LOOKUP_SQL"));
    }
    return QString();
}

TaskLoader::TaskLoader(IBaseData &data, QString connectionString, QString dbType)
    : m_data(data), m_connectionString(std::move(connectionString)), m_dbType(std::move(dbType))
{
}

TaskData TaskLoader::load(const QString &eventCode, const QString &taskCode, const QDate &today) const
{
    TaskData data;
    data.recurrence = RecurrenceForm::defaults(today);
    try {
        run(data, eventCode, taskCode);
    } catch (const ErrorException &e) {
        data.failed = true;
        data.error = e.record();
    }
    return data;
}

void TaskLoader::run(TaskData &data, const QString &eventCode, const QString &taskCode) const
{
    const bool newTask = taskCode.trimmed().isEmpty();
    const qint32 task = newTask ? 0 : ErpSession::code(taskCode);
    std::optional<DbResultSet> taskRows = m_data.GetRemoteTasks(task);
    if (!taskRows)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"));
    const qint32 event = ErpSession::code(eventCode);

    ErpSession session(m_connectionString, m_dbType);
    DbResultSet module = session.query(ErpStatements::moduleName(), {event});
    DbResultSet eventRow = session.query(ErpStatements::event(), {event});
    data.EventVariableRows = session.query(ErpStatements::eventVariables(), {event});
    DbResultSet filterRows = newTask ? session.query(ErpStatements::newTaskFilters())
                                     : session.query(ErpStatements::taskFilters(), {task});
    DbResultSet valueRows = session.query(ErpStatements::multipleValues(), {task});
    DbResultSet recipientRows = session.query(ErpStatements::taskRecipients(), {task});
    data.reached = TaskData::EventFields;

    if (eventRow.isEof())
        noCurrentRecord();
    data.txtEventName = eventRow.text(QStringLiteral("NAME"));
    data.txtEventDescription = eventRow.text(QStringLiteral("DESCRIPTION"));
    data.EventScheduleType = eventRow.text(QStringLiteral("SCHEDULE_TYPE"));
    data.txtEventScheduleType =
        data.EventScheduleType == QLatin1String("O") ? QStringLiteral("Occurrence") : QStringLiteral("Recurrence");
    data.reached = TaskData::TaskFields;

    if (!newTask) {
        if (taskRows->isEof())
            noCurrentRecord();
        data.hasTask = true;
        data.txtTaskName = taskRows->text(QStringLiteral("NAME"));
        data.LoadedTaskName = data.txtTaskName;
        data.chkTaskActive = taskRows->text(QStringLiteral("STATE")) != QLatin1String("A");
        data.rtAlertText = taskRows->text(QStringLiteral("TEXT"));
    }
    data.reached = TaskData::Filters;

    data.filters = conditions(filterRows);
    data.multipleValues.replaceAll(values(valueRows));
    data.reached = TaskData::Recipients;

    if (!newTask) {
        for (recipientRows.moveFirst(); !recipientRows.isEof(); recipientRows.moveNext())
            data.recipients.append(TaskRecipient::stored(recipientRows.text(QStringLiteral("CONTACT_NAME")),
                                                         recipientRows.text(QStringLiteral("CONTACT_TYPE")),
                                                         recipientRows.text(QStringLiteral("CONTACT_CODE")),
                                                         recipientRows.text(QStringLiteral("SMS_ABGROUPS_ID"))));
    }
    data.reached = TaskData::Schedule;

    if (!newTask) {
        data.ScheduleText = taskRows->text(QStringLiteral("SCHEDULE"));
        if (!data.ScheduleText.isEmpty()) {
            OracleScheduler scheduler;
            std::optional<RecurrenceForm> shown;
            if (!scheduler.Parse(data.ScheduleText))
                shown = RecurrenceSchedule::ApplySchedule(scheduler, data.recurrence);
            // A rule the controls cannot show is reported like one that does
            // not parse, and the loading goes on.
            if (shown)
                data.recurrence = *shown;
            else
                data.scheduleWarning = true;
        }
    }
    data.reached = TaskData::Tabs;

    if (module.isEof())
        noCurrentRecord();
    data.showRecurrenceTab = data.EventScheduleType != QLatin1String("O");
    data.IsPOSTask = module.text(QStringLiteral("MODNAME")) == QLatin1String("POS");
    if (!data.IsPOSTask) {
        data.reached = TaskData::Done;
        return;
    }
    data.reached = TaskData::Stores;

    data.allStores = stores(session.query(ErpStatements::liveStores()), QStringLiteral("SITECODE"),
                            QStringLiteral("SITENAME"), QStringLiteral("ALIAS"));
    data.allocatedStores = stores(session.query(ErpStatements::allocatedStores(), {task}), QStringLiteral("CODE"),
                                  QStringLiteral("NAME"), QStringLiteral("SHRTNAME"));
    for (const PosStore &store : data.allocatedStores)
        data.AllocatedStoreCodes += store.code + QLatin1Char(',');
    data.reached = TaskData::Done;
}
