#include "ComposerFixture.h"

#include "platform/db/DbConnection.h"
#include "server/compose/ComposerSend.h"
#include "server/compose/RecipientSql.h"
#include "server/compose/SendPlan.h"

#include <QSqlRecord>

namespace {

ComposerRecipient typed(const QString &number)
{
    return *ComposerRecipient::fromTypedNumber(number);
}

ComposerRecipient groupEntry(int id)
{
    return ComposerRecipient::fromGridRow(QStringLiteral("Group"), QStringLiteral("SGR"), QString::number(id), {}, {},
                                          {}, false);
}

} // namespace

class ComposerSendTest : public ComposerFixture
{
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_connection.open(db().connectionString())) << m_connection.lastError().toStdString();
        m_values.userId = m_userId;
        m_values.accountId = addAccount(QStringLiteral("SMPP"), QStringLiteral("S"), 1);
        m_values.ton = 1;
        m_values.npi = 1;
        m_values.senderAddress = QStringLiteral("ORVANTE");
    }

    bool send(ComposerSend &send, const QList<ComposerRecipient> &recipients, const QStringList &pieces)
    {
        const QList<ComposerSend::Entry> entries = send.resolve(recipients);
        EXPECT_TRUE(ComposerSend::invalidTargets(entries).isEmpty());
        return send.post(entries, m_values, pieces, m_progress);
    }

    DbConnection m_connection;
    SendPlan::RowValues m_values;
    QStringList m_events;
    ComposerSend::Progress m_progress{
        [this](const QString &a) { m_events << a; },
        [this](int total) { m_events << QStringLiteral("total %1").arg(total); },
        [this](int done) { m_events << QStringLiteral("done %1").arg(done); }};
};

TEST_F(ComposerSendTest, RowsCarryTheComposerValues)
{
    ComposerSend sender(m_connection, QStringLiteral("MYSQL"));
    sender.PrepareInsertCommands();
    const QStringList pieces = SendPlan::splitPieces(QString(350, u'a'), 160);
    ASSERT_TRUE(send(sender, {typed(QStringLiteral("111")), typed(QStringLiteral("222"))}, pieces));

    QSqlQuery q = db().exec(QStringLiteral(
        "SELECT MESSAGE_TO, CHAR_LENGTH(MESSAGE_TEXT), `UNICODE`, FLASH, ACKREQD, AGENT_ID, CUSTOM_ID, MESSAGE_STATUS, "
        "TRY_COUNT, USER_ID, ACCOUNT_ID, ADDR_TON, ADDR_NPI, PRIORITY, SENDER_ADDRESS, CREATE_DATE = CURDATE(), "
        "SCHEDULED_DATE IS NULL AND SCHEDULED_TIME IS NULL, CHAR_LENGTH(CREATE_TIME) FROM SMS_MESSAGE_POOL ORDER BY ID"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(u'|');
    }
    const QString tail = QStringLiteral("|0|0|0|9999|0|0|0|%1|%2|1|1|0|ORVANTE|1|1|8").arg(m_userId).arg(m_values.accountId);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("111|160") + tail, QStringLiteral("111|160") + tail,
                                 QStringLiteral("111|30") + tail, QStringLiteral("222|160") + tail,
                                 QStringLiteral("222|160") + tail, QStringLiteral("222|30") + tail}));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("Sending to Contacts..."), QStringLiteral("done 1"),
                                     QStringLiteral("Sending to Contacts..."), QStringLiteral("done 2")}));
}

TEST_F(ComposerSendTest, ScheduleAndUnicodeTextsAreStoredExactly)
{
    ComposerSend sender(m_connection, QStringLiteral("MYSQL"));
    const QString hi = QString::fromUtf8("Hi \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
    const QString emoji = QString::fromUtf8("smile \xF0\x9F\x98\x80");
    m_values.unicode = 1;
    m_values.scheduleDate = QDate(2030, 5, 6);
    m_values.scheduleTime = QStringLiteral("07:08:09");
    m_values.senderAddress.clear();
    ASSERT_TRUE(send(sender, {typed(QStringLiteral("111"))}, {hi, emoji}));

    EXPECT_EQ(queued(), (QList<QPair<QString, QString>>{{QStringLiteral("111"), hi}, {QStringLiteral("111"), emoji}}));
    QSqlQuery q = db().exec(QStringLiteral("SELECT SCHEDULED_DATE, SCHEDULED_TIME, `UNICODE`, SENDER_ADDRESS "
                                           "FROM SMS_MESSAGE_POOL"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDate(), QDate(2030, 5, 6));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("07:08:09"));
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_FALSE(q.value(3).isNull());
    EXPECT_EQ(q.value(3).toString(), QString());
}

TEST_F(ComposerSendTest, GroupsReachTheirSharedAndErpMembersOnce)
{
    // One ERP code equals a shared contact's ID: each must reach its own person.
    const int ann = addContact(QStringLiteral("Ann"), QStringLiteral("1001"), QStringLiteral("49"));
    const int bob = addContact(QStringLiteral("Bob"), QStringLiteral("1002"));
    const int clash = addContact(QStringLiteral("Clash"), QStringLiteral("1009"));
    addFolder(QStringLiteral("R"), QStringLiteral("Customers"), QStringLiteral("CUST"));
    addFolder(QStringLiteral("R"), QStringLiteral("Customers again"), QStringLiteral("CUST"));
    addErpContact(QString::number(clash), QStringLiteral("Erp Eve"), QStringLiteral("2001"), QStringLiteral("CUST"));
    addErpContact(QStringLiteral("UNMAPPED1"), QStringLiteral("Nobody"), QStringLiteral("2999"), QStringLiteral("NONE"));
    const int group = addGroup(QStringLiteral("Team"));
    addMember(group, QString::number(ann), QStringLiteral("S"));
    addMember(group, QString::number(bob), QStringLiteral("S"));
    addMember(group, QString::number(clash), QStringLiteral("R"));
    addMember(group, QStringLiteral("UNMAPPED1"), QStringLiteral("R"));
    const int empty = addGroup(QStringLiteral("Empty"));

    ComposerSend sender(m_connection, QStringLiteral("MYSQL"));
    const QList<ComposerSend::Entry> entries =
        sender.resolve({groupEntry(group), typed(QStringLiteral("333")), groupEntry(empty)});
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).targets.size(), 3);
    EXPECT_EQ(entries.at(0).targets.at(0).countryCode, QStringLiteral("49"));
    ASSERT_TRUE(sender.post(entries, m_values, {QStringLiteral("hello")}, m_progress));

    QStringList numbers;
    for (const auto &row : queued())
        numbers << row.first;
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2001"),
                                    QStringLiteral("333")}));
    // 3 entries; the group of three makes 5; the empty group lowers it to 4.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("Sending to Group Members..."), QStringLiteral("total 5"),
                                     QStringLiteral("done 1"), QStringLiteral("done 2"), QStringLiteral("done 3"),
                                     QStringLiteral("Sending to Contacts..."), QStringLiteral("done 4"),
                                     QStringLiteral("Sending to Group Members..."), QStringLiteral("total 4")}));
}

TEST_F(ComposerSendTest, InvalidNumbersAreWrittenAndNamedAndOnlyTooLongOnesAreLeftOut)
{
    addContact(QStringLiteral("Ann"), QStringLiteral("1001"));
    const int none = addContact(QStringLiteral("NoNumber"), QVariant());
    const int letters = addContact(QStringLiteral("Letters"), QStringLiteral("12ab"));
    const int twenty = addContact(QStringLiteral("Twenty"), QString(20, u'8'));
    const int longOne = addContact(QStringLiteral("TooLong"), QString(25, u'9'));
    const int group = addGroup(QStringLiteral("Team"));
    for (int member : {none, letters, twenty, longOne})
        addMember(group, QString::number(member), QStringLiteral("S"));

    ComposerSend sender(m_connection, QStringLiteral("MYSQL"));
    const QList<ComposerSend::Entry> entries = sender.resolve({typed(QStringLiteral("111")), groupEntry(group)});
    const ComposerSend::Invalid invalid = ComposerSend::invalidTargets(entries);
    EXPECT_EQ(invalid.written, (QStringList{QStringLiteral("NoNumber ()"), QStringLiteral("Letters (12ab)")}));
    EXPECT_EQ(invalid.notWritten, QStringList{QStringLiteral("TooLong (") + QString(25, u'9') + u')'});
    EXPECT_EQ(ComposerSend::afterSendText(invalid),
              QStringLiteral("These recipients have no valid mobile number, so their messages will fail: NoNumber (), "
                             "Letters (12ab).\r\n\r\nThese recipients' numbers are too long to be stored, so no "
                             "message was queued for them: TooLong (")
                  + QString(25, u'9') + QStringLiteral(")."));
    EXPECT_EQ(ComposerSend::afterSendText({{QStringLiteral("A ()")}, {}}),
              QStringLiteral("These recipients have no valid mobile number, so their messages will fail: A ()."));
    EXPECT_TRUE(ComposerSend::afterSendText({}).isEmpty());

    ASSERT_TRUE(sender.post(entries, m_values, {QStringLiteral("one"), QStringLiteral("two")}, m_progress));
    QStringList numbers;
    for (const auto &row : queued())
        numbers << row.first;
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QString(), QString(), QStringLiteral("111"), QStringLiteral("111"),
                                    QStringLiteral("12ab"), QStringLiteral("12ab"), QString(20, u'8'),
                                    QString(20, u'8')}));
    EXPECT_EQ(m_events.filter(QStringLiteral("done ")).size(), 5) << "every recipient counts as done";
}

TEST_F(ComposerSendTest, AFailingRowRollsBackThePressAndTheNextPressWritesOnce)
{
    db().exec(QStringLiteral("CREATE TRIGGER FAIL_THIRD BEFORE INSERT ON SMS_MESSAGE_POOL FOR EACH ROW "
                             "BEGIN IF NEW.MESSAGE_TO = '333' AND @fail_third = 1 THEN "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"));
    ASSERT_TRUE(m_connection.execute(QStringLiteral("SET @fail_third = 1")));
    const QList<ComposerRecipient> recipients{typed(QStringLiteral("111")), typed(QStringLiteral("222")),
                                              typed(QStringLiteral("333")), typed(QStringLiteral("444"))};
    ComposerSend sender(m_connection, QStringLiteral("MYSQL"));
    sender.PrepareInsertCommands();
    EXPECT_FALSE(send(sender, recipients, {QStringLiteral("x")}));
    EXPECT_EQ(queuedCount(), 0);
    EXPECT_FALSE(m_connection.inTransaction());
    EXPECT_EQ(m_sink->texts(), QStringList{QString::fromLatin1(ComposerSend::PostFailedText)});

    ASSERT_TRUE(m_connection.execute(QStringLiteral("SET @fail_third = 0")));
    ComposerSend again(m_connection, QStringLiteral("MYSQL"));
    again.PrepareInsertCommands();
    EXPECT_TRUE(send(again, recipients, {QStringLiteral("x")}));
    EXPECT_EQ(queuedCount(), 4);
}

TEST_F(ComposerSendTest, MySqlRecipientListingsGiveTheColumnsAndRows)
{
    const int folder = addFolder(QStringLiteral("S"), QStringLiteral("Staff"));
    const int mapped = addFolder(QStringLiteral("R"), QStringLiteral("Customers"), QStringLiteral("CUST"));
    const int top = addContact(QStringLiteral("Top"), QStringLiteral("1000"));
    const int ann = addContact(QStringLiteral("Ann"), QStringLiteral("1001"), QStringLiteral("49"), folder);
    const int clash = addContact(QStringLiteral("Clash"), QStringLiteral("1009"), QVariant(), folder);
    const int topGroup = addGroup(QStringLiteral("All"));
    const int group = addGroup(QStringLiteral("Team"), folder);
    addErpContact(QString::number(clash), QStringLiteral("Erp Eve"), QStringLiteral("2001"), QStringLiteral("CUST"));
    addMember(group, QString::number(ann), QStringLiteral("S"));
    addMember(group, QString::number(clash), QStringLiteral("R"));

    const auto rows = [this](const QString &key) {
        const RecipientSql sql(key, QStringLiteral("MYSQL"));
        std::optional<DbResultSet> set = m_connection.query(sql.listing(), sql.values());
        EXPECT_TRUE(set) << m_connection.lastError().toStdString();
        QStringList out;
        if (!set)
            return out;
        const QString first = key.startsWith(QLatin1String("RFLD")) ? QStringLiteral("CODE") : QStringLiteral("ID");
        EXPECT_EQ(set->fieldNames(), (QStringList{first, QStringLiteral("FNAME"), QStringLiteral("MOBILENO"),
                                                  QStringLiteral("TYPE"), QStringLiteral("COUNTRYCODE"),
                                                  QStringLiteral("CONTACTTYPE"), QStringLiteral("MOBILE_DISPLAY")}))
            << key.toStdString();
        for (set->moveFirst(); !set->isEof(); set->moveNext()) {
            QStringList cells;
            for (int i = 0; i < set->fieldCount(); ++i)
                cells << set->value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    };
    EXPECT_EQ(rows(QStringLiteral("SHARED")),
              (QStringList{QStringLiteral("%1|All||SGR||2|").arg(topGroup), QStringLiteral("%1|Top|1000|SCN||0|1000").arg(top)}));
    EXPECT_EQ(rows(QStringLiteral("SFLD%1").arg(folder)),
              (QStringList{QStringLiteral("%1|Ann|1001|SCN|49|0|49 1001").arg(ann),
                           QStringLiteral("%1|Clash|1009|SCN||0|1009").arg(clash),
                           QStringLiteral("%1|Team||SGR||2|").arg(group)}));
    EXPECT_EQ(rows(QStringLiteral("RFLD%1").arg(mapped)),
              QStringList{QStringLiteral("%1|Erp Eve|2001|RCN||1|2001").arg(clash)});
    EXPECT_EQ(rows(QStringLiteral("SHGR%1").arg(group)),
              (QStringList{QStringLiteral("%1|Ann|1001|SCN|49|1|49 1001").arg(ann),
                           QStringLiteral("%1|Erp Eve|2001|RCN||1|2001").arg(clash)}));
}
