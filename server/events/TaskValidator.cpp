#include "server/events/TaskValidator.h"

#include "server/events/RecurrenceSchedule.h"

namespace {

TaskValidator::Result refused(const QString &warning, const QString &focus)
{
    TaskValidator::Result result;
    result.warnings << warning;
    result.focus = focus;
    return result;
}

bool complete(const FilterCondition &row, const MultipleValueRows &values)
{
    if (FilterCondition::IsMultiSelectOperator(row.OPERATOR))
        return !row.KVS$EVENT_VARS_NAME.isEmpty()
            && values.MultipleValueExists(FilterCondition::seqNumber(row.SEQ));
    return !row.KVS$EVENT_VARS_NAME.isEmpty() && !row.VALUE.isEmpty();
}

} // namespace

TaskValidator::Result TaskValidator::Data_Is_Valid(const TaskForm &form, const NameInUse &nameInUse)
{
    try {
        if (form.txtTaskName.trimmed().isEmpty())
            return refused(QStringLiteral("Please enter the Task name."), QStringLiteral("txtTaskName"));
        if (form.rtAlertText.trimmed().isEmpty())
            return refused(QStringLiteral("Please enter some text for the message to be sent."),
                           QStringLiteral("rtAlertText"));
        if (form.txtTaskName.toUpper() != form.LoadedTaskName.toUpper()
            && nameInUse(form.txtTaskName.trimmed().toUpper()))
            return refused(QStringLiteral("A Task already exists in this name, please select a different name."),
                           QStringLiteral("txtTaskName"));
        for (const FilterCondition &row : form.filters) {
            if (!complete(row, form.multipleValues))
                return refused(QStringLiteral("The Filter Condition for row = %1 is incomplete. Please complete the "
                                              "condition or remove it.")
                                   .arg(row.SEQ),
                               QString());
        }
        if (form.recipients.isEmpty())
            return refused(QStringLiteral("Please select some Recipients for the message."), QStringLiteral("lvwPeople"));

        const RecurrenceSchedule::Built schedule = RecurrenceSchedule::GetTaskScheduleString(form.recurrence);
        if (schedule.text.isEmpty()) {
            Result result;
            if (!schedule.warning.isEmpty())
                result.warnings << schedule.warning;
            result.warnings << QStringLiteral("Please check the Schedule for the task.");
            result.focus = QStringLiteral("optRecurrencePattern0");
            result.scheduleFailed = schedule.failed;
            result.scheduleError = schedule.error;
            return result;
        }
        Result result;
        result.status = 1;
        result.ScheduleText = schedule.text;
        return result;
    } catch (const ErrorException &e) {
        Result result;
        result.failed = true;
        result.error = e.record();
        return result;
    }
}
