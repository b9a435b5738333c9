#include "ModemTestFixture.h"

#include "modem/Phone.h"
#include "modem/StringToPDU.h"
#include "platform/com/ComRegistry.h"
#include "platform/registry/RegistryFile.h"
#include "platform/serial/SerialPortList.h"

#include <QThread>

namespace {

const QByteArray Hello = "00040B915155214365F700009021524103500005E8329BFD06";
const QByteArray HiPart = "00440B915155214365F7000090215241035000090500030102019069";
const QByteArray Ucs2Hi = "00040B915155214365F70008902152410350000400480069";
const QByteArray Info = "000407D049B7F90D00009021524103500005E8329BFD06";

class PhoneTest : public ModemTestFixture
{
protected:
    void SetUp() override
    {
        ModemTestFixture::SetUp();
        phone.setCallerID(callerIdentity());
        phone.setLogFileName(logPath());
        phone.setAnswerTimeLimit(1000);
        QObject::connect(&phone, &Phone::OnSessionEstablished, &phone,
                         [this](bool ok, ESME, const QString &text) { established.append({ok, text}); });
        QObject::connect(&phone, &Phone::OnSessionClosed, &phone,
                         [this](bool ok, ESME code, const QString &) { closed.append({ok, int(code)}); });
        QObject::connect(&phone, &Phone::OnSessionError, &phone,
                         [this](ESME, const QString &text) { errors.append(text); });
        QObject::connect(&phone, &Phone::OnMessageReceived, &phone, [this](const CMessagePtr &m, bool &stored) {
            received.append(m);
            busyInHandler = phone.Busy();
            stored = store(m);
        });
    }

    QString open(const QString &imei = QString(), bool portTest = false)
    {
        // Single reads (the open, GetInfo) leave the simulator a margin on a busy machine.
        return phone.CreateSession(QStringLiteral("COM"), sim.portPath(), true, portTest, imei, 100);
    }
    int16_t send(const QString &number, const QString &text, Phone::DataCodingTypes coding = Phone::GSMDefaultAlphabet,
                 int16_t ref = 0, int16_t total = 0, int16_t seq = 0)
    {
        return phone.SendMessage(QStringLiteral("77"), {}, 0, {}, {}, 0, 0, {}, 0, 0, number, 0, {}, 0, coding, 0, text,
                                 ref, total, seq);
    }
    QStringList receivedTexts() const
    {
        QStringList texts;
        for (const CMessagePtr &m : received)
            texts.append(m->ShortMessage);
        return texts;
    }

    Phone phone;
    QList<std::pair<bool, QString>> established;
    QList<std::pair<bool, int>> closed;
    QStringList errors;
    QList<CMessagePtr> received;
    bool busyInHandler = false;
    std::function<bool(const CMessagePtr &)> store = [](const CMessagePtr &) { return true; };
};

TEST_F(PhoneTest, RefusedCallerOnEveryMethod)
{
    Phone stranger;
    stranger.setLogFileName(logPath());
    stranger.setCallerID(QStringLiteral("qova:orv-7261"));
    EXPECT_EQ(stranger.CreateSession(QStringLiteral("COM"), sim.portPath(), true, false, {}, 0), QString());
    EXPECT_EQ(stranger.CloseSession(false), 1);
    EXPECT_EQ(stranger.SendMessage({}, {}, 0, {}, {}, 0, 0, {}, 0, 0, QStringLiteral("1"), 0, {}, 0,
                                   Phone::GSMDefaultAlphabet, 0, QStringLiteral("x")),
              0);
    EXPECT_FALSE(stranger.ReceiveSMS().isValid());
    EXPECT_EQ(stranger.GetInfo(Phone::IMEI), QString());
    EXPECT_FALSE(stranger.SendEnquireLink());
    EXPECT_FALSE(stranger.Busy());
    ASSERT_EQ(sink->callCount(), 6);
    for (const TestMessageSink::Call &call : sink->calls()) {
        EXPECT_EQ(call.text, QStringLiteral("Invalid CallerID. Please set CallerID before calling any method."));
        EXPECT_EQ(MessageSink::buttons(call.style), int(MessageSink::OkOnly));
    }
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_FALSE(logExists());
}

TEST_F(PhoneTest, NamedPortOpensAndCloses)
{
    EXPECT_EQ(phone.CreateSession(QStringLiteral("v"), sim.portPath(), true, false, {}, 100), sim.portPath());
    ASSERT_EQ(established.size(), 1);
    EXPECT_TRUE(established.front().first);
    EXPECT_EQ(established.front().second, QStringLiteral("No Error"));
    EXPECT_EQ(commandsStartingWith("AT+CGSN").size(), 1);

    // A second CreateSession changes nothing and raises nothing.
    EXPECT_EQ(open(), QString());
    EXPECT_EQ(established.size(), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Already CONNECTED to Phone.")));

    EXPECT_EQ(phone.CloseSession(false), 0);
    EXPECT_EQ(closed, (QList<std::pair<bool, int>>{{true, 0}}));
    EXPECT_EQ(phone.CloseSession(false), 0); // nothing open
    EXPECT_FALSE(phone.Busy());

    const QString log = logText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("\r\n"))); // the empty line before the banner
    EXPECT_TRUE(log.contains(QString(100, u'*')));
    EXPECT_TRUE(log.contains(QStringLiteral("Session start at : ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST_F(PhoneTest, ImeiContainmentForANamedPort)
{
    sim.setImei("IMEI 356938035643809");
    struct Case {
        QString imei;
        bool accepted;
    };
    for (const Case &c : {Case{QStringLiteral("imei 3569"), true}, Case{QString(), true},
                          Case{QStringLiteral("356938035643808"), false}}) {
        const QString port = open(c.imei);
        EXPECT_EQ(port.isEmpty(), !c.accepted) << c.imei.toStdString();
        phone.CloseSession(true);
    }
    sim.setImei("");
    EXPECT_EQ(open(QString()), QString()); // an empty reply contains nothing
    EXPECT_FALSE(established.back().first);
}

TEST_F(PhoneTest, SearchProbesNamedPortsByExactImeiAndSkipsBuiltInNames)
{
    ModemSimulator other, builtIn;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(builtIn.start());
    other.setImei("111111111111111");
    sim.setImei("222222222222222");
    builtIn.setImei("222222222222222");
    RegistryFile registry(registryPath());
    const QString key = QString::fromLatin1(SerialPortList::RegistryKey);
    ASSERT_TRUE(registry.setValue(key, QStringLiteral("\\Device\\Serial0"), RegistryValue::fromString(builtIn.portPath())));
    ASSERT_TRUE(registry.setValue(key, QStringLiteral("\\Device\\ModemA"), RegistryValue::fromString(other.portPath())));
    ASSERT_TRUE(registry.setValue(key, QStringLiteral("\\Device\\ModemB"), RegistryValue::fromString(sim.portPath())));

    EXPECT_EQ(phone.CreateSession(QStringLiteral("V"), {}, true, true, QStringLiteral("2222"), 100), QString());
    EXPECT_EQ(phone.CreateSession(QStringLiteral("V"), {}, true, true, QStringLiteral("222222222222222"), 100),
              sim.portPath());
    EXPECT_TRUE(established.isEmpty()); // PortTest raises nothing
    EXPECT_EQ(phone.GetInfo(Phone::IMEI), QStringLiteral("222222222222222")); // the found port stays open
    EXPECT_EQ(phone.CloseSession(true), 0);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(builtIn.received().isEmpty());
    EXPECT_EQ(other.commands().count("AT+CGSN"), 2);
    EXPECT_FALSE(logText().startsWith(QStringLiteral("\r\n")));

    // An empty IMEI accepts a port whose reply is empty.
    other.setImei("");
    EXPECT_EQ(phone.CreateSession(QStringLiteral("V"), {}, false, false, QString(), 100), other.portPath());
    EXPECT_TRUE(established.back().first);
}

TEST_F(PhoneTest, SendResults)
{
    ASSERT_FALSE(open().isEmpty());
    sim.clearRecords();

    EXPECT_EQ(send(QStringLiteral("15551234567"), QStringLiteral("helloworld")), 1);
    ASSERT_EQ(sim.submissions().size(), 1);
    EXPECT_EQ(commandsStartingWith("AT+CMGS="), QList<QByteArray>{"AT+CMGS=23"});
    EXPECT_EQ(sim.submissions().front().pdu.size(), 48);
    EXPECT_EQ(QString::fromLatin1(sim.submissions().front().pdu),
              StringToPDU().Convert(QStringLiteral("helloworld"), QStringLiteral("15551234567"), {}, 0, 0, 0, 0));
    EXPECT_TRUE(logText().contains(QStringLiteral("Sending SMS... (L=0) Message ID : 77")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Send SUCCESS. Destination : 15551234567 Message : helloworld")));

    EXPECT_EQ(send(QStringLiteral("15551234567"), QStringLiteral("\u0416\u20AC"), Phone::UCS2), 1);
    EXPECT_TRUE(sim.submissions().back().pdu.endsWith("0416 20AC"_qba.replace(" ", "")));

    sim.failNextSends(1, "+CMS ERROR: 500");
    EXPECT_EQ(send(QStringLiteral("15551234567"), QStringLiteral("x")), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Return string : ")));
    EXPECT_TRUE(logText().contains(QStringLiteral("+CMS ERROR: 500")));

    sim.setSilent(ModemSimulator::Kind::Send, true);
    EXPECT_EQ(send(QStringLiteral("15551234567"), QStringLiteral("y")), 0);
    sim.setSilent(ModemSimulator::Kind::Send, false);

    // An encoder refusal writes nothing to the modem.
    const auto before = sim.commands().size();
    EXPECT_EQ(send(QStringLiteral("12ab"), QStringLiteral("z")), 0);
    EXPECT_EQ(sim.commands().size(), before);
    EXPECT_TRUE(logText().contains(QStringLiteral("Send FAILED. Destination : 12ab Message : z")));
    EXPECT_FALSE(phone.Busy());
}

TEST_F(PhoneTest, StaleOkNeverPassesForTheNextAnswer)
{
    ASSERT_FALSE(open().isEmpty());
    sim.setStaleOk(ModemSimulator::Kind::Identity, 400);
    EXPECT_FALSE(phone.GetInfo(Phone::Make).isEmpty());
    QThread::msleep(600); // the extra "OK" has arrived after the single read
    sim.setSilent(ModemSimulator::Kind::Send, true);
    EXPECT_EQ(send(QStringLiteral("15551234567"), QStringLiteral("never answered")), 0);
}

TEST_F(PhoneTest, GetInfoFacts)
{
    sim.setModel("OKTEL OK-2000");
    ASSERT_FALSE(open().isEmpty());
    const QList<std::pair<Phone::PHONE_INFO, QString>> cases{
        {Phone::Make, QStringLiteral("SIMCOM_Ltd")},
        {Phone::Model, QStringLiteral("OKTEL OK-2000")},
        {Phone::SW_version, QStringLiteral("Revision:1418B04SIM800C24")},
        {Phone::IMEI, QStringLiteral("356938035643809")},
        {Phone::MemorySupport, QStringLiteral("(\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")")},
        {Phone::MemoryStatus, QStringLiteral("\"SM\",3,30,\"SM\",3,30,\"SM\",3,30")},
    };
    for (const auto &[type, expected] : cases)
        EXPECT_EQ(phone.GetInfo(type), expected) << int(type);
    sim.clearRecords();
    EXPECT_EQ(phone.GetInfo(Phone::PHONE_INFO(7)), QString());
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(PhoneTest, EnquireLink)
{
    ASSERT_FALSE(open().isEmpty());
    EXPECT_TRUE(phone.SendEnquireLink());
    EXPECT_TRUE(errors.isEmpty());
    sim.setSilent(true);
    EXPECT_FALSE(phone.SendEnquireLink());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error reading Port. No Phone connected.")});
    EXPECT_TRUE(logText().contains(QStringLiteral("Connection OK.")));
    EXPECT_FALSE(phone.Busy());
}

TEST_F(PhoneTest, ListingRaisesReceivedMessagesAndDeletesWhatWasStored)
{
    sim.setMessages({{1, 0, Hello, -1}, {2, 1, HiPart, -1}, {3, 3, Ucs2Hi, -1}});
    ASSERT_FALSE(open().isEmpty());
    phone.ReceiveSMS();
    EXPECT_EQ(receivedTexts(), (QStringList{QStringLiteral("hello"), QStringLiteral("Hi")}));
    EXPECT_EQ(sim.deletes(), (QList<int>{1, 2}));
    ASSERT_EQ(sim.messages().size(), 1);
    EXPECT_EQ(sim.messages().front().index, 3);
    EXPECT_TRUE(busyInHandler);
    EXPECT_FALSE(phone.Busy());

    const CMessage &m = *received.at(1);
    EXPECT_EQ(m.Source_Number, QStringLiteral("15551234567"));
    EXPECT_EQ(m.Dest_Number, QStringLiteral("0"));
    EXPECT_EQ(int(m.DataCoding), 0);
    EXPECT_EQ(m.SubmitDate, QDate(2009, 12, 25));
    EXPECT_EQ(m.SubmitTime, QStringLiteral("14/30/05"));
    EXPECT_EQ(m.FinalStateDate, QDate::currentDate());
    EXPECT_EQ(m.FinalStateTime.size(), 4);
    EXPECT_EQ(m.State, MessageStates::Received);
    EXPECT_EQ(m.concat_msg_ref_num, 1);
    EXPECT_EQ(m.concat_total_segments, 2);
    EXPECT_EQ(m.concat_segment_seqnum, 1);
    EXPECT_EQ(received.at(0)->concat_total_segments, 1);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("2 messages in INBOX")));
    EXPECT_TRUE(log.contains(QStringLiteral("\t\tReceived SMS... From : 15551234567 Message : hello")));

    // Only "OK": no delete, no event.
    sim.clearRecords();
    phone.ReceiveSMS();
    EXPECT_EQ(received.size(), 2);
    EXPECT_TRUE(sim.deletes().isEmpty());
}

TEST_F(PhoneTest, MessageNotStoredStaysForTheNextListing)
{
    sim.setMessages({{1, 0, Hello, -1}, {2, 0, Info, -1}});
    ASSERT_FALSE(open().isEmpty());
    store = [](const CMessagePtr &) { return false; };
    phone.ReceiveSMS();
    EXPECT_EQ(receivedTexts(), QStringList{QStringLiteral("hello")}); // the rest waits
    EXPECT_TRUE(sim.deletes().isEmpty());
    EXPECT_EQ(sim.messages().size(), 2);

    store = [](const CMessagePtr &) { return true; };
    phone.ReceiveSMS();
    EXPECT_EQ(receivedTexts(), (QStringList{QStringLiteral("hello"), QStringLiteral("hello"), QStringLiteral("hello")}));
    EXPECT_EQ(received.back()->Source_Number, QStringLiteral("Info"));
    EXPECT_TRUE(sim.messages().isEmpty());
}

TEST_F(PhoneTest, UndecodableEntryIsLoggedWholeAndDeleted)
{
    const QByteArray broken = "00040B915155214365F700009021524103500009E8329BFD06"; // TP-UDL past the data
    sim.setMessages({{1, 0, broken, -1}, {2, 0, Hello, -1}});
    ASSERT_FALSE(open().isEmpty());
    sim.clearRecords();
    // A malformed listing entry before them is skipped, not fatal.
    sim.addMessage({9, 0, "", 0});
    phone.ReceiveSMS();
    EXPECT_EQ(receivedTexts(), QStringList{QStringLiteral("hello")});
    EXPECT_EQ(sim.deletes(), (QList<int>{1, 2}));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error occured. Sub: ReceiveSMS()")));
    EXPECT_TRUE(log.contains(QString::fromLatin1(broken)));
    EXPECT_TRUE(log.contains(QStringLiteral("Error occured. Sub: ParseMessageList()")));
}

TEST_F(PhoneTest, FailedDeleteIsRetriedWithoutASecondEvent)
{
    sim.setMessages({{4, 1, Hello, -1}});
    ASSERT_FALSE(open().isEmpty());
    sim.failNextDeletes(1);
    phone.ReceiveSMS();
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(sim.messages().size(), 1);
    phone.ReceiveSMS();
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(sim.deletes(), (QList<int>{4, 4}));
    EXPECT_TRUE(sim.messages().isEmpty());

    // The same index with another message is a new message.
    sim.setMessages({{4, 0, Info, -1}});
    phone.ReceiveSMS();
    EXPECT_EQ(received.size(), 2);
}

TEST_F(PhoneTest, HandlerThatClosesTheSession)
{
    sim.setMessages({{1, 0, Hello, -1}, {2, 0, Info, -1}});
    ASSERT_FALSE(open().isEmpty());
    store = [this](const CMessagePtr &) {
        phone.CloseSession(false);
        return true;
    };
    phone.ReceiveSMS();
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(phone.Busy());

    // Reopened, the stored message is deleted without a second event.
    store = [](const CMessagePtr &) { return true; };
    ASSERT_FALSE(open().isEmpty());
    phone.ReceiveSMS();
    EXPECT_EQ(receivedTexts(), (QStringList{QStringLiteral("hello"), QStringLiteral("hello")}));
    EXPECT_EQ(received.back()->Source_Number, QStringLiteral("Info"));
    EXPECT_TRUE(sim.messages().isEmpty());
}

TEST_F(PhoneTest, ListingErrorsLeaveEverything)
{
    sim.setMessages({{1, 0, Hello, -1}});
    ASSERT_FALSE(open().isEmpty());
    sim.setListError("+CMS ERROR: 321");
    phone.ReceiveSMS();
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("Error occured while checking INBOX.")));
    phone.CloseSession(false);
    phone.ReceiveSMS(); // no port: the command is not written
    EXPECT_TRUE(logText().contains(QStringLiteral("Error in sending READ command.")));
    EXPECT_EQ(sim.messages().size(), 1);
}

TEST_F(PhoneTest, Properties)
{
    EXPECT_EQ(phone.ConnectionTimeout(), 0);
    phone.setConnectionTimeout(1000);
    EXPECT_EQ(phone.ConnectionTimeout(), 15);
    phone.setConnectionTimeout(999);
    EXPECT_EQ(phone.ConnectionTimeout(), 999);
    phone.setLogFileName(QStringLiteral("modem.log"));
    EXPECT_EQ(phone.LogFileName(), QStringLiteral("modem.log"));
    open();
    EXPECT_EQ(phone.LogFileName(), home.filePath(QStringLiteral("modem.log")));
    phone.setLogFileName(QString());
    phone.CloseSession(false);
    open();
    EXPECT_TRUE(phone.LogFileName().startsWith(home.path() + u'/'));
    EXPECT_TRUE(phone.LogFileName().endsWith(QStringLiteral("log.txt")));
}

TEST(PhoneRegistrationTest, ClassesAreCreatedByProgId)
{
    ComRegistry registry;
    EXPECT_TRUE(registry.createAs<Phone>(QStringLiteral("QOVAPDU.Phone")));
    EXPECT_TRUE(registry.canCreate(QStringLiteral("QOVAPDU.CHelper")));
}

} // namespace
