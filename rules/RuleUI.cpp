#include "rules/RuleUI.h"

#include "platform/com/ComRegistry.h"
#include "platform/db/DbConnection.h"
#include "rules/RulesData.h"
#include "rules/RulesLog.h"
#include "rules/frmRules.h"
#include "util/clsUtility.h"

#include <QApplication>
#include <QThread>

void RuleUI::registerClass()
{
    ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<RuleUI>(); });
}

qint16 RuleUI::ShowRules(const QString &userId, const QString &ruleId)
{
    try {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread()) {
            RulesLog::write(QStringLiteral("The rules window can only be shown on the GUI thread."));
            return Failed;
        }
        bool ok = false;
        const qint32 user = userId.trimmed().toInt(&ok);
        if (!ok) {
            RulesLog::write(QStringLiteral("Invalid user id."));
            return Failed;
        }
        const clsUtility utility;
        DbConnection db;
        db.setConnectTimeout(clsUtility::ConnectTimeout);
        if (!db.open(utility.DBString())) {
            RulesLog::write(QStringLiteral("Could not connect to the server database."));
            return Failed;
        }
        std::optional<qint32> rule;
        const QString id = ruleId.trimmed();
        if (!id.isEmpty()) {
            const qint32 number = id.toInt(&ok);
            if (!ok || !RulesData(db).rule(number)) {
                RulesLog::write(QStringLiteral("Rule ") + id + QStringLiteral(" was not found."));
                return Failed;
            }
            rule = number;
        }
        frmRules window(db, user, app->activeWindow());
        window.execOn(rule);
        return window.changed() ? Changed : Unchanged;
    } catch (...) {
        RulesLog::writeError(QStringLiteral("ShowRules"), QStringLiteral("RuleUI"));
        return Failed;
    }
}
