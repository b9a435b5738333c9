#include "server/console/ListLayout.h"

#include <QStringList>

namespace {

QList<ListColumn> eventColumns()
{
    return {{QStringLiteral("Event Name"), 0.2},
            {QStringLiteral("Schedule type"), 0.1},
            {QStringLiteral("Short name"), 0.1},
            {QStringLiteral("Module"), 0.2},
            {QStringLiteral("Description"), 0.4}};
}

QList<ListColumn> taskColumns()
{
    return {{QStringLiteral("Task Name"), 0.4},
            {QStringLiteral("State"), 0.2},
            {QStringLiteral("DB Job Code"), 0.2},
            {QStringLiteral("Last Executed On"), 0.2}};
}

} // namespace

bool ListLayout::isListType(const QString &nodeType)
{
    static const QStringList types = {
        QStringLiteral("AC"), QStringLiteral("RE"), QStringLiteral("RM"), QStringLiteral("RT"), QStringLiteral("US"),
        QStringLiteral("SV"), QStringLiteral("RU"), QStringLiteral("JB"), QStringLiteral("RC"), QStringLiteral("MP"),
    };
    return types.contains(nodeType);
}

ListLayout ListLayout::forNode(const QString &nodeType, const QString &nodeId)
{
    const bool noId = nodeId.trimmed().isEmpty();
    const QString &t = nodeType;
    if (t == QLatin1String("AC"))
        return {{{QStringLiteral("Account Name"), 0.24},
                 {QStringLiteral("Type"), 0.08},
                 {QStringLiteral("Status"), 0.09},
                 {QStringLiteral("Startup"), 0.1},
                 {QStringLiteral("Sent"), 0.1},
                 {QStringLiteral("Received"), 0.1},
                 {QStringLiteral("Failed"), 0.1},
                 {QStringLiteral("Try"), 0.07},
                 {QStringLiteral("Polling"), 0.09}},
                Filler::Accounts};
    if (t == QLatin1String("RE"))
        return noId ? ListLayout{eventColumns(), Filler::Events} : ListLayout{taskColumns(), Filler::EventTasks};
    if (t == QLatin1String("RM"))
        return noId ? ListLayout{} : ListLayout{eventColumns(), Filler::EventsModuleWise};
    if (t == QLatin1String("RT"))
        return {taskColumns(), Filler::EventTasks};
    if (t == QLatin1String("US"))
        return {{{QStringLiteral("User name"), 0.15},
                 {QStringLiteral("Full name"), 0.2},
                 {QStringLiteral("Credits Available"), 0.15},
                 {QStringLiteral("Credits Used"), 0.1},
                 {QStringLiteral("Sent"), 0.075},
                 {QStringLiteral("Failed"), 0.075},
                 {QStringLiteral("Administrator"), 0.12},
                 {QStringLiteral("Login Status"), 0.12}},
                Filler::Users};
    if (t == QLatin1String("SV"))
        return {{{QStringLiteral("Agent Service Name"), 0.2},
                 {QStringLiteral("ProgId"), 0.2},
                 {QStringLiteral("Install Path"), 0.3},
                 {QStringLiteral("Status"), 0.1}},
                Filler::Services};
    if (t == QLatin1String("RU"))
        return {{{QStringLiteral("Rule Name"), 0.5},
                 {QStringLiteral("Priority"), 0.2, QStringLiteral("4")},
                 {QStringLiteral("Active"), 0.2},
                 {QStringLiteral("Priority<SortField>"), 0}},
                Filler::Rules};
    if (t == QLatin1String("JB"))
        return {{{QStringLiteral("Name"), 0.3},
                 {QStringLiteral("Status"), 0.2},
                 {QStringLiteral("Sender Account"), 0.3},
                 {QStringLiteral("Type"), 0.1}},
                Filler::Jobs};
    if (t == QLatin1String("RC"))
        return {{{QStringLiteral("Category"), 0.4},
                 {QStringLiteral("Description"), 0.4},
                 {QStringLiteral("Prefix"), 0.2}},
                Filler::ContactCategories};
    if (t == QLatin1String("MP"))
        return {{{QStringLiteral("Name"), 0.6}, {QStringLiteral("Status"), 0.3}}, Filler::MessageProcessor};
    return {};
}
