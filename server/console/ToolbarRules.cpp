#include "server/console/ToolbarRules.h"

#include <QStringList>

namespace {

bool isRecord(const QString &id)
{
    return !id.trimmed().isEmpty();
}

bool isRunnable(const QString &type)
{
    return type == QLatin1String("AC") || type == QLatin1String("JB");
}

} // namespace

bool ToolbarRules::needsRunning(const QString &type, const QString &id, bool treeHasSelection)
{
    return isRunnable(type) && isRecord(id) && treeHasSelection;
}

bool ToolbarRules::needsStatus(const QString &type)
{
    return type == QLatin1String("MP");
}

ToolbarRules::Buttons ToolbarRules::decide(const QString &type, const QString &id, bool treeHasSelection,
                                           bool running, qint16 mpStatus)
{
    static const QStringList quietTops = {QStringLiteral("RE"), QStringLiteral("CN"), QStringLiteral("TM"),
                                          QStringLiteral("RC"), QStringLiteral("RM"), QStringLiteral("FO"),
                                          QStringLiteral("GR")};
    static const QStringList quietRecords = {QStringLiteral("FO"), QStringLiteral("GR"), QStringLiteral("RM"),
                                             QStringLiteral("RC"), QStringLiteral("TM")};
    const Button hidden{false, true};
    const Button shown{true, true};

    Buttons b;
    b.insert(QStringLiteral("refresh"), shown);
    b.insert(QStringLiteral("sep1"), shown);

    bool add = false;
    bool editDelete = false;
    // A record selection without a tree node leaves Start and Stop as they are.
    bool decideStartStop = true;
    Button start = hidden;
    Button stop = hidden;

    if (type == QLatin1String("MP")) {
        start = Button{true, mpStatus != 1};
        stop = Button{true, mpStatus == 1};
    } else if (!isRecord(id)) {
        add = !quietTops.contains(type);
    } else {
        decideStartStop = treeHasSelection;
        if (type == QLatin1String("RE")) {
            add = true;
        } else if (!quietRecords.contains(type)) {
            add = true;
            editDelete = true;
            if (isRunnable(type)) {
                start = Button{true, !running};
                stop = Button{true, running};
            }
        }
    }

    b.insert(QStringLiteral("add"), add ? shown : hidden);
    b.insert(QStringLiteral("edit"), editDelete ? shown : hidden);
    b.insert(QStringLiteral("delete"), editDelete ? shown : hidden);
    b.insert(QStringLiteral("sep2"), add ? shown : hidden);
    if (decideStartStop) {
        b.insert(QStringLiteral("start"), start);
        b.insert(QStringLiteral("stop"), stop);
    }
    return b;
}
