#include "server/console/MenuRules.h"

const QStringList &MenuRules::itemNames()
{
    static const QStringList names{
        QStringLiteral("mnuNew"),           QStringLiteral("mnuSep"),
        QStringLiteral("mnuEdit"),          QStringLiteral("mnuDelete"),
        QStringLiteral("mnuAddressBook"),   QStringLiteral("mnuManageTemplates"),
        QStringLiteral("mnuSep1"),          QStringLiteral("mnuImportContacts"),
        QStringLiteral("mnuExportContacts"), QStringLiteral("mnuSep2"),
        QStringLiteral("mnuStart"),         QStringLiteral("mnuStop"),
        QStringLiteral("mnuSep4"),          QStringLiteral("mnuProperties"),
        QStringLiteral("mnuSep3"),          QStringLiteral("mnuRefresh"),
    };
    return names;
}

bool MenuRules::asksRunning(const QString &nodeType, bool idEmpty)
{
    return !idEmpty && (nodeType == QLatin1String("AC") || nodeType == QLatin1String("JB"));
}

MenuRules::MenuRules(const QString &nodeType, bool idEmpty, const QString &tag, bool running, const Carried &previous)
    : newCaption(previous.newCaption)
{
    for (const QString &name : itemNames())
        visible.insert(name, true);
    visible[QStringLiteral("mnuNew")] = previous.newVisible;
    visible[QStringLiteral("mnuEdit")] = previous.editVisible;
    visible[QStringLiteral("mnuDelete")] = previous.deleteVisible;
    for (const char *name : {"mnuSep", "mnuSep1", "mnuSep2", "mnuSep3", "mnuSep4", "mnuImportContacts",
                             "mnuExportContacts", "mnuAddressBook", "mnuStart", "mnuStop", "mnuProperties",
                             "mnuManageTemplates"})
        visible[QLatin1String(name)] = false;

    const auto show = [&](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            visible[QLatin1String(name)] = on;
    };
    const auto newOnly = [&] {
        show({"mnuEdit", "mnuDelete"}, false);
        show({"mnuNew", "mnuSep"}, true);
    };
    const auto fullRecord = [&] { show({"mnuNew", "mnuSep", "mnuEdit", "mnuDelete", "mnuSep1"}, true); };
    const auto noRecordItems = [&] { show({"mnuNew", "mnuEdit", "mnuDelete"}, false); };
    const auto recordOrTop = [&](const char *caption) {
        idEmpty ? newOnly() : fullRecord();
        newCaption = QString::fromLatin1(caption);
    };
    const QString &t = nodeType;

    if (t == QLatin1String("US")) {
        recordOrTop("&New User...");
    } else if (t == QLatin1String("AC") || t == QLatin1String("JB")) {
        recordOrTop(t == QLatin1String("AC") ? "&New Connection..." : "&New Job...");
        if (!idEmpty) {
            show({"mnuSep4", "mnuStart", "mnuStop"}, true);
            enabled.insert(QStringLiteral("mnuStart"), !running);
            enabled.insert(QStringLiteral("mnuStop"), running);
        }
    } else if (t == QLatin1String("SV")) {
        recordOrTop("&New Service...");
        if (!idEmpty && tag == QLatin1String("I"))
            show({"mnuProperties", "mnuSep3"}, true);
    } else if (t == QLatin1String("CN") || t == QLatin1String("FO") || t == QLatin1String("GR")) {
        noRecordItems();
        show({"mnuAddressBook", "mnuSep1", "mnuImportContacts", "mnuExportContacts", "mnuSep2"}, true);
    } else if (t == QLatin1String("RU")) {
        recordOrTop("&New Rule...");
    } else if (t == QLatin1String("RC") || t == QLatin1String("MP") || t == QLatin1String("RM")) {
        noRecordItems();
    } else if (t == QLatin1String("TM")) {
        noRecordItems();
        show({"mnuSep1"}, false);
        show({"mnuManageTemplates", "mnuSep2"}, true);
    } else if (t == QLatin1String("RE")) {
        if (idEmpty) {
            noRecordItems();
        } else {
            newOnly();
            newCaption = QStringLiteral("&New Task...");
        }
    } else if (t == QLatin1String("RT")) {
        recordOrTop("&New Task...");
    }
}

MenuRules::Carried MenuRules::carried() const
{
    return {visible.value(QStringLiteral("mnuNew")), visible.value(QStringLiteral("mnuEdit")),
            visible.value(QStringLiteral("mnuDelete")), newCaption};
}

QStringList MenuRules::shown() const
{
    QStringList names;
    for (const QString &name : itemNames()) {
        if (visible.value(name))
            names << name;
    }
    return names;
}
