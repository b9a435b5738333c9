#include "addressbook/clsMain.h"

#include "addressbook/AddressBookData.h"
#include "addressbook/frmAddressBook.h"
#include "addressbook/frmSelectRecipients.h"
#include "common/ProgramFolder.h"
#include "platform/com/ComRegistry.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "util/clsUtility.h"

#include <QApplication>
#include <QThread>

namespace {

const QString Module = QStringLiteral("clsMain");

} // namespace

clsMain::clsMain(QObject *parent) : QObject(parent)
{
    m_context.logFile = programFilePath(QStringLiteral("AddressBook.log"));
}

clsMain::~clsMain()
{
    delete m_window.data();
}

void clsMain::registerClass()
{
    ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<clsMain>(); });
}

qint16 clsMain::Init(const QString &p_ClientDBString, const QString &p_RemoteDBString, qint16 p_Runfor,
                     const QString &p_DbType, const QString &LogFile)
{
    Q_UNUSED(p_ClientDBString);
    try {
        m_ready = false;
        const QString log = LogFile.trimmed();
        m_context.logFile = log.isEmpty() ? programFilePath(QStringLiteral("AddressBook.log")) : log;
        m_context.log(QStringLiteral("Starting initialization routine..."));
        DbConnection db;
        db.setConnectTimeout(clsUtility::ConnectTimeout);
        if (!db.open(p_RemoteDBString)) {
            m_context.log(QStringLiteral("Could not connect the remote database with the specified parameters."));
            return 0;
        }
        db.close();
        m_context.connectionString = p_RemoteDBString;
        m_context.dbType = p_DbType.toUpper();
        m_runFor = p_Runfor;
        m_ready = true;
        m_context.log(QStringLiteral("Initialization routine completed....."));
        return 1;
    } catch (...) {
        m_ready = false;
        m_context.logError(QStringLiteral("Init"), Module);
        return 0;
    }
}

bool clsMain::onGuiThread() const
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread())
        return true;
    m_context.log(QStringLiteral("The address book can only be shown on the GUI thread."));
    return false;
}

// The user checks both loaders make; a refusal has shown its box and
// written its line.
clsMain::Check clsMain::checkUser(qint32 userId, bool administrator)
{
    if (!m_ready) {
        MessageSink::instance().show(NotInitialised, MessageSink::Critical);
        m_context.log(NotInitialised);
        return Check::Refused;
    }
    DbConnection db;
    if (!db.open(m_context.connectionString))
        throw ErrorException(qint32(0x80004005), db.lastError(), Module);
    const AddressBookData::UserRights rights = AddressBookData(db, m_context.dbType).userRights(userId);
    if (rights == AddressBookData::UserRights::Missing) {
        MessageSink::instance().show(UserMissing, MessageSink::Critical);
        m_context.log(UserMissing + u'.');
        return Check::Refused;
    }
    // Whatever the run-for: the client mode that would skip it is not built.
    if (administrator && rights != AddressBookData::UserRights::Administrator) {
        MessageSink::instance().show(NoRights, MessageSink::Exclamation);
        m_context.log(QStringLiteral("User ") + QString::number(userId)
                      + QStringLiteral(" has no rights to access address book."));
        return Check::Refused;
    }
    return Check::Passed;
}

qint32 clsMain::LoadAddressBook(qint32 p_UserId)
{
    try {
        if (!onGuiThread() || checkUser(p_UserId, true) == Check::Refused)
            return 0;
        if (!m_window)
            m_window = new frmAddressBook(m_context);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return 1;
    } catch (...) {
        m_context.logError(QStringLiteral("LoadAddressBook"), Module);
        return 0;
    }
}

qint16 clsMain::LoadRecipients(qint32 p_UserId, bool p_ExpandGroups, bool p_IsPOSModule)
{
    try {
        if (!onGuiThread() || checkUser(p_UserId, false) == Check::Refused)
            return 0;
        m_selected.clear();
        frmSelectRecipients picker(m_context, RecipientPickerModel::Mode::Recipients, p_ExpandGroups, p_IsPOSModule,
                                   QApplication::activeWindow());
        picker.exec();
        m_selected = picker.selection();
        return 1;
    } catch (...) {
        m_context.logError(QStringLiteral("LoadRecipients"), Module);
        return 0;
    }
}

bool clsMain::ValidateEmail(const QString &text) const
{
    try {
        return clsUtility().ValidateEmail(text);
    } catch (...) {
        m_context.logError(QStringLiteral("ValidateEmail"), Module);
        return false;
    }
}

bool clsMain::IsNumericInputKey(int key, bool blockDecimals, bool blockSemicolons) const
{
    try {
        return clsUtility().IsNumericInputKey(key, blockDecimals, blockSemicolons);
    } catch (...) {
        m_context.logError(QStringLiteral("IsNumericInputKey"), Module);
        return false;
    }
}
