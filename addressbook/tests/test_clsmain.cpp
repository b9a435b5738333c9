#include "AddressBookFixture.h"
#include "ModalDriver.h"

#include "addressbook/clsMain.h"
#include "addressbook/frmAddressBook.h"
#include "platform/com/ComRegistry.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/StartupSequence.h"

#include <QPointer>
#include <QTcpServer>
#include <QThread>

namespace {

QVariant call(QObject &object, const char *member, const QVariantList &arguments)
{
    return ComponentObject::invoke(object, member, arguments);
}

class ClsMainTest : public LoadedAddressBookTest
{
protected:
    QVariant init(QObject &book, const QString &connection, qint16 runFor = 1, const QString &logFile = QString())
    {
        return call(book, "Init", {QString(), connection, runFor, QStringLiteral("mysql"), logFile});
    }

    // A connection string whose port nobody listens on.
    QString closedPortString() const
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QString text = m_db->connectionString();
        text.replace(QRegularExpression(QStringLiteral("PORT=\\d+")), QStringLiteral("PORT=%1").arg(port));
        return text;
    }
};

TEST_F(ClsMainTest, BothLoadersRefuseByStateAndUserRow)
{
    enum class State { NoInit, FailedInit, Ready };
    const QString missing = QStringLiteral("QOVAAddressBook: User has been either deleted or disabled.");
    const QString notInit = QStringLiteral("QOVAAddressBook: Initialisation routine for AddressBook DLL has not been done.");
    const struct {
        const char *what;
        State state;
        int user;
        QString box;
        int icon;
        QString line;
        qint32 bookResult;
        bool recipientsRefused;
    } cases[] = {
        {"no Init", State::NoInit, ids.admin, clsMain::NotInitialised, 16, notInit, 0, true},
        {"failed Init", State::FailedInit, ids.admin, clsMain::NotInitialised, 16, notInit, 0, true},
        {"unknown id", State::Ready, 999, clsMain::UserMissing, 16, missing, 0, true},
        {"disabled", State::Ready, ids.disabled, clsMain::UserMissing, 16, missing, 0, true},
        {"deleted", State::Ready, ids.deleted, clsMain::UserMissing, 16, missing, 0, true},
        {"ADMIN 0", State::Ready, ids.clerk,
         "You do not have rights to access address book. Please contact Administrator.", 48,
         QStringLiteral("QOVAAddressBook: User %1 has no rights to access address book.").arg(ids.clerk), 0, false},
        {"ADMIN Null", State::Ready, ids.nobody, clsMain::NoRights, 48,
         QStringLiteral("QOVAAddressBook: User %1 has no rights to access address book.").arg(ids.nobody), 0, false},
        {"ADMIN 1", State::Ready, ids.admin, QString(), 0, QString(), 1, false},
        {"ADMIN 2", State::Ready, ids.chief, QString(), 0, QString(), 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clsMain book;
        if (c.state == State::FailedInit) {
            EXPECT_EQ(init(book, closedPortString()).toInt(), 0);
        } else if (c.state == State::Ready) {
            EXPECT_EQ(init(book, m_db->connectionString()).toInt(), 1);
        }
        m_sink->clear();
        const int linesBefore = logLines().size();

        EXPECT_EQ(call(book, "LoadAddressBook", {c.user}).toInt(), c.bookResult);
        if (c.box.isEmpty()) {
            EXPECT_EQ(m_sink->callCount(), 0);
            ASSERT_NE(book.window(), nullptr);
            EXPECT_TRUE(book.window()->isVisible());
        } else {
            ASSERT_EQ(m_sink->callCount(), 1);
            EXPECT_EQ(m_sink->lastCall().text, c.box);
            EXPECT_EQ(MessageSink::icon(m_sink->lastCall().style), c.icon);
            EXPECT_EQ(logLines().mid(linesBefore), QStringList{c.line});
            EXPECT_EQ(book.window(), nullptr);
        }

        m_sink->clear();
        if (!c.recipientsRefused)
            onNextModal([](QDialog &picker) { picker.reject(); });
        EXPECT_EQ(call(book, "LoadRecipients", {c.user, false, false}).toInt(), c.recipientsRefused ? 0 : 1);
        if (c.recipientsRefused) {
            ASSERT_EQ(m_sink->callCount(), 1);
            EXPECT_EQ(m_sink->lastCall().text, c.box);
            EXPECT_EQ(MessageSink::icon(m_sink->lastCall().style), 16);
        } else {
            EXPECT_EQ(m_sink->callCount(), 0);
        }
    }
}

TEST_F(ClsMainTest, InitLogsToTheProgramFolderAndNeverShowsABox)
{
    clsMain book;
    EXPECT_EQ(init(book, m_db->connectionString(), 1, QStringLiteral("   ")).toInt(), 1);
    EXPECT_EQ(book.logFile(), m_home.path() + QStringLiteral("/AddressBook.log"));
    EXPECT_EQ(logLines(), (QStringList{"QOVAAddressBook: Starting initialization routine...",
                                       "QOVAAddressBook: Initialization routine completed....."}));
    EXPECT_TRUE(book.isReady());

    // A failed Init leaves the object not ready, even after a good one.
    EXPECT_EQ(init(book, closedPortString()).toInt(), 0);
    EXPECT_FALSE(book.isReady());
    EXPECT_EQ(logLines().mid(2), (QStringList{"QOVAAddressBook: Starting initialization routine...",
                                              "QOVAAddressBook: Could not connect the remote database with the "
                                              "specified parameters."}));
    EXPECT_EQ(m_sink->callCount(), 0);
    QFile log(m_home.path() + QStringLiteral("/AddressBook[01].log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains(m_db->password().toUtf8()));

    // A log file named by the caller takes the lines.
    clsMain other;
    EXPECT_EQ(init(other, m_db->connectionString(), 1, m_home.path() + QStringLiteral("/QOVA.log")).toInt(), 1);
    EXPECT_EQ(logLines(QStringLiteral("QOVA[01].log")).size(), 2);
}

TEST_F(ClsMainTest, TheAdministratorCheckHoldsWhateverTheRunFor)
{
    clsMain book;
    EXPECT_EQ(init(book, m_db->connectionString(), 0).toInt(), 1);
    EXPECT_EQ(book.runFor(), 0);
    EXPECT_EQ(call(book, "LoadAddressBook", {ids.clerk}).toInt(), 0);
    EXPECT_EQ(m_sink->lastCall().text, clsMain::NoRights);
}

TEST_F(ClsMainTest, OneWindowPerObjectClosedWithIt)
{
    auto book = std::make_unique<clsMain>();
    ASSERT_EQ(init(*book, m_db->connectionString()).toInt(), 1);
    ASSERT_EQ(call(*book, "LoadAddressBook", {ids.admin}).toInt(), 1);
    const QPointer<QWidget> window = book->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(call(*book, "LoadAddressBook", {ids.admin}).toInt(), 1);
    EXPECT_EQ(book->window(), window.data());
    // Every call checks the user again.
    m_db->exec("UPDATE SMS_USERS SET DISABLED = 1 WHERE ID = ?", {ids.admin});
    EXPECT_EQ(call(*book, "LoadAddressBook", {ids.admin}).toInt(), 0);
    book.reset();
    EXPECT_FALSE(window);
}

TEST_F(ClsMainTest, LoadersOffTheGuiThreadRefuse)
{
    clsMain book;
    ASSERT_EQ(init(book, m_db->connectionString()).toInt(), 1);
    qint32 bookResult = -1;
    qint16 recipientsResult = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        bookResult = book.LoadAddressBook(ids.admin);
        recipientsResult = book.LoadRecipients(ids.admin);
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(bookResult, 0);
    EXPECT_EQ(recipientsResult, 0);
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_EQ(logLines().mid(2), (QStringList(2, "QOVAAddressBook: The address book can only be shown on the GUI thread.")));
}

TEST_F(ClsMainTest, CreatedByProgIdWithItsHelpers)
{
    clsMain::registerClass();
    std::unique_ptr<QObject> book = ComRegistry().create(QStringLiteral("QOVAAddressBook.clsMain"));
    ASSERT_TRUE(book);
    EXPECT_EQ(init(*book, m_db->connectionString()).toInt(), 1);
    EXPECT_EQ(ComponentObject::read(*book, "SelectedRecipients").toStringList(), QStringList());

    const struct {
        QString text;
        bool valid;
    } emails[] = {{"a@b.c", true},  {"john.smith@example.com", true}, {"", false},       {"a@b", false},
                  {"@b.c", false},  {"a@b.", false},                  {"a@@b.c", false}, {"a..b@c.d", false},
                  {"a@.b.c", false}, {"a.@b.c", false}};
    for (const auto &e : emails)
        EXPECT_EQ(call(*book, "ValidateEmail", {e.text}).toBool(), e.valid) << e.text.toStdString();
    EXPECT_TRUE(call(*book, "IsNumericInputKey", {59, true, false}).toBool());
    EXPECT_FALSE(call(*book, "IsNumericInputKey", {59, false, true}).toBool());
    EXPECT_FALSE(call(*book, "IsNumericInputKey", {24, false, false}).toBool());
    ComRegistry::unregisterClass(QStringLiteral("QOVAAddressBook.clsMain"));
}

TEST_F(ClsMainTest, TheStartUpInitialisesTheConsolesObjectIntoTheServerLog)
{
    clsMain::registerClass();
    RuntimeState::reset();
    RuntimeState &state = RuntimeState::instance();
    state.ServerDBString = m_db->connectionString();
    state.ServerDBType = QStringLiteral("MYSQL");
    state.ServerLogFile = m_home.path() + QStringLiteral("/QOVA.log");
    StartupSequence::InitComponents({});
    ASSERT_TRUE(state.AddressBook);
    auto *book = qobject_cast<clsMain *>(state.AddressBook.get());
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isReady());
    EXPECT_EQ(book->runFor(), clsMain::RuntAtServer);
    const QStringList lines = logLines(QStringLiteral("QOVA[01].log"));
    EXPECT_TRUE(lines.contains("QOVAAddressBook: Initialization routine completed.....")) << lines.join(u'\n').toStdString();
    EXPECT_EQ(ComponentObject::invoke(*state.AddressBook, "LoadAddressBook", {ids.admin}).toInt(), 1);
    RuntimeState::reset();
    RunningComponents::reset();
    ComRegistry::unregisterClass(QStringLiteral("QOVAAddressBook.clsMain"));
}

} // namespace
