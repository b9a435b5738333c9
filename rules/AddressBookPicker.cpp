#include "rules/AddressBookPicker.h"

#include "platform/com/ComRegistry.h"
#include "platform/sink/MessageSink.h"
#include "rules/RecipientNumbers.h"
#include "rules/RulesLog.h"
#include "server/runtime/ComponentObject.h"
#include "util/clsUtility.h"

#include <memory>

namespace {

constexpr qint16 RunsAtServer = 1;

void warnNotLoaded()
{
    MessageSink::instance().show(
        QStringLiteral("The address book could not be loaded. Please see the server log file for detail."),
        MessageSink::Exclamation);
}

} // namespace

QStringList AddressBookPicker::pick(const std::function<bool(const QString &)> &accepts, const QStringList &listed) const
{
    QString reason;
    const std::unique_ptr<QObject> book = ComRegistry().create(QString::fromLatin1(ProgID), &reason);
    if (!book) {
        RulesLog::write(QStringLiteral("The address book could not be created: ") + reason);
        warnNotLoaded();
        return {};
    }
    const clsUtility utility;
    const QVariant ready = ComponentObject::invoke(
        *book, "Init", {QString(), utility.DBString(), RunsAtServer, utility.DBType(), RulesLog::logFile()});
    if (ready.toInt() != 1) {
        warnNotLoaded();
        return {};
    }
    // The picker shows its own refusals.
    if (ComponentObject::invoke(*book, "LoadRecipients", {m_userId, true, false}).toInt() != 1)
        return {};
    const RecipientNumbers found = RecipientNumbers::collect(
        ComponentObject::read(*book, "SelectedRecipients").toStringList(), accepts, listed);
    if (!found.leftOut.isEmpty())
        MessageSink::instance().show(
            QStringLiteral("These recipients have no usable mobile number and were not added: ")
                + found.leftOut.join(QStringLiteral(", ")),
            MessageSink::Exclamation);
    return found.numbers;
}
