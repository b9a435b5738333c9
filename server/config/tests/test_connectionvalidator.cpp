#include "server/config/ConnectionValidator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The look-ups of a validation run, recording what was asked.
struct Probe {
    QStringList livingNames;                        // upper-cased
    QList<ConnectionValidator::PortUse> ports;
    bool answer = true;
    QStringList lookedUp;
    QStringList asked;

    ConnectionValidator validator(const QString &accountId = QString(), const QString &loadedName = QString())
    {
        return ConnectionValidator(accountId, loadedName,
                                   {[this](const QString &name) {
                                        lookedUp << name;
                                        return livingNames.contains(name);
                                    },
                                    [this] {
                                        lookedUp << QStringLiteral("ports");
                                        return ports;
                                    },
                                    [this](const QString &q) {
                                        asked << q;
                                        return answer;
                                    }});
    }
};

ConnectionForm smpp()
{
    ConnectionForm f;
    f.txtName = QStringLiteral("Gateway");
    f.txtSMSCIP = QStringLiteral("127.0.0.1");
    f.txtUserName = QStringLiteral("esme");
    f.txtSourceAddr = QStringLiteral("12345");
    return f;
}

ConnectionForm gsm()
{
    ConnectionForm f;
    f.type = ConnectionForm::GsmDevice;
    f.txtName = QStringLiteral("Modem");
    f.cboCOMPort = QStringLiteral("COM1");
    return f;
}

ConnectionForm https()
{
    ConnectionForm f;
    f.type = ConnectionForm::HttpsGateway;
    f.txtName = QStringLiteral("Web");
    f.txtURL = QStringLiteral("https://gw.example.com/send");
    f.txtHTTPSUserName = QStringLiteral("u");
    f.txtHTTPSPassword = QStringLiteral("p");
    f.txtHTTPSPort = QStringLiteral("443");
    return f;
}

struct Case {
    const char *what;
    ConnectionForm form;
    QString message; // empty: passes
    QString focus;
};

void expectCases(const QList<Case> &cases)
{
    for (const Case &c : cases) {
        Probe probe;
        const ValidationResult r = probe.validator().ValidateConnection(c.form);
        EXPECT_EQ(r.ok, c.message.isEmpty()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
    }
}

template <class F>
ConnectionForm with(ConnectionForm f, F change)
{
    change(f);
    return f;
}

} // namespace

TEST(ConnectionValidator, TheUrlPatternCompiles)
{
    EXPECT_TRUE(QRegularExpression(ConnectionValidator::urlPattern()).isValid());
}

TEST(ConnectionValidator, BlankNameAndTriesAreRefusedBeforeAnyLookUp)
{
    Probe probe;
    ConnectionForm f = smpp();
    f.txtName = QStringLiteral("   ");
    ValidationResult r = probe.validator().ValidateConnection(f);
    EXPECT_EQ(r.message, QStringLiteral("Please enter the Connection name."));
    EXPECT_EQ(r.focus, QStringLiteral("txtName"));
    f = smpp();
    f.txtTryCount = QString();
    r = probe.validator().ValidateConnection(f);
    EXPECT_EQ(r.message, QStringLiteral("Please enter the number of tries for a failed message."));
    EXPECT_EQ(r.focus, QStringLiteral("txtTryCount"));
    EXPECT_TRUE(probe.lookedUp.isEmpty());
}

TEST(ConnectionValidator, TheNameLookUpRunsOnlyForAnotherName)
{
    Probe probe;
    probe.livingNames = {QStringLiteral("GATEWAY")};
    ConnectionForm f = smpp();
    f.txtName = QStringLiteral("GATEway");
    EXPECT_TRUE(probe.validator(QStringLiteral("4"), QStringLiteral("Gateway")).ValidateConnection(f).ok);
    EXPECT_TRUE(probe.lookedUp.isEmpty()) << "a case-only rename looks nothing up";

    f.txtName = QStringLiteral(" Gateway ");
    const ValidationResult r = probe.validator(QStringLiteral("4"), QStringLiteral("Gateway")).ValidateConnection(f);
    EXPECT_EQ(r.message, QStringLiteral("A Connection already exists in this name, please select a different name."));
    EXPECT_EQ(r.focus, QStringLiteral("txtName"));
    EXPECT_EQ(probe.lookedUp, QStringList{QStringLiteral("GATEWAY")});
}

TEST(ConnectionValidator, GsmPortsClashOnlyWithOtherLiveRowsOfTheSameSpelling)
{
    const QString clash = QStringLiteral("Another Connection is already configured for COM1. Two Connections cannot "
                                         "use the same port.");
    struct PortCase {
        const char *what;
        QString accountId;
        QList<ConnectionValidator::PortUse> ports; // live GSM rows only
        QString message;
    };
    const QList<PortCase> cases{
        {"another row on the port", QString(), {{"7", "COM1"}}, clash},
        {"the own row", QStringLiteral("7"), {{"7", "COM1"}}, QString()},
        {"a deleted row is not listed", QString(), {}, QString()},
        {"other letter case", QString(), {{"7", "com1"}}, QString()},
    };
    for (const PortCase &c : cases) {
        Probe probe;
        probe.ports = c.ports;
        const ValidationResult r = probe.validator(c.accountId).ValidateConnection(gsm());
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_TRUE(r.focus.isEmpty()) << c.what;
    }
}

TEST(ConnectionValidator, GsmFields)
{
    const auto f = [](auto change) { return with(gsm(), change); };
    expectCases({
        {"blank port", f([](auto &x) { x.cboCOMPort = " "; }),
         "Please select the port to which the data cable is attached.", ""},
        {"poll 4", f([](auto &x) { x.txtDataPollIntervalPhone = "4"; }),
         "Message checking interval for GSM Devices cannot be less than 5 seconds.", "txtDataPollIntervalPhone"},
        {"poll 5", f([](auto &x) { x.txtDataPollIntervalPhone = "5"; }), "", ""},
        {"enquire 0", f([](auto &x) { x.txtEnquireIntervalPhone = "0"; }), "", ""},
        {"enquire blank", f([](auto &x) { x.txtEnquireIntervalPhone = ""; }), "Enter connection checking interval.",
         "txtEnquireIntervalPhone"},
        {"delay 0", f([](auto &x) { x.txtPhoneDelay = "0"; }), "", ""},
        {"delay blank", f([](auto &x) { x.txtPhoneDelay = ""; }), ConnectionValidator::phoneDelayText(),
         "txtPhoneDelay"},
        {"delay 32767", f([](auto &x) { x.txtPhoneDelay = "32767"; }), "", ""},
        {"delay 32768", f([](auto &x) { x.txtPhoneDelay = "32768"; }),
         "Message send delay cannot be more than 32767 Milliseconds.", "txtPhoneDelay"},
    });
    EXPECT_TRUE(ConnectionValidator::phoneDelayText().contains(QStringLiteral("Delay. \r\nPlease note")));
}

TEST(ConnectionValidator, SmppFields)
{
    const auto f = [](auto change) { return with(smpp(), change); };
    const QString invalid = QStringLiteral("Invalid SMPP Gateway IP Address.");
    const QString enterValid = QStringLiteral("Enter a valid SMPP Gateway IP Address.");
    expectCases({
        {"0.0.0.0", f([](auto &x) { x.txtSMSCIP = "0.0.0.0"; }), invalid, "txtSMSCIP"},
        {"10.1.2", f([](auto &x) { x.txtSMSCIP = "10.1.2"; }), enterValid, "txtSMSCIP"},
        {"10..2.3", f([](auto &x) { x.txtSMSCIP = "10..2.3"; }), enterValid, "txtSMSCIP"},
        {"1.2.3.4.5", f([](auto &x) { x.txtSMSCIP = "1.2.3.4.5"; }), "", ""},
        {"999.1.1.1", f([](auto &x) { x.txtSMSCIP = "999.1.1.1"; }), "", ""},
        {"port 0", f([](auto &x) { x.txtSMSCPort = "0"; }), "Invalid port number", "txtSMSCPort"},
        {"port 1", f([](auto &x) { x.txtSMSCPort = "1"; }), "", ""},
        {"port 65535", f([](auto &x) { x.txtSMSCPort = "65535"; }), "", ""},
        {"port 65536", f([](auto &x) { x.txtSMSCPort = "65536"; }), "Invalid port number", "txtSMSCPort"},
        {"timeout 0", f([](auto &x) { x.txtBindTimeOut = "0"; }), "Connection timeout value cannot be 0.",
         "txtBindTimeOut"},
        {"receiver sending every 10", f([](auto &x) { x.cboBindMode = "Receiver"; }),
         "You have selected the BIND_MODE as 'Receiver'. SMPP Gateways do not allow 'Receiver' bound ESMEs to "
         "transmit messages. So there is no need to set the 'Send messages' interval. Please set it to 0 (Zero).",
         "txtDataPollInterval"},
        {"receiver sending never", f([](auto &x) { x.cboBindMode = "Receiver"; x.txtDataPollInterval = "0"; }), "", ""},
        {"transceiver sending every 10", f([](auto &x) { x.cboBindMode = "Transceiver"; }), "", ""},
        {"alphanumeric sender of 11", f([](auto &x) { x.txtSourceAddr = "ABCDEFGHIJK"; }), "", ""},
        {"alphanumeric sender of 12", f([](auto &x) { x.txtSourceAddr = "ABCDEFGHIJKL"; }),
         "Alphanumeric sender address can contain maximum of 11 characters.", "txtSourceAddr"},
        {"numeric sender of 21", f([](auto &x) { x.txtSourceAddr = "123456789012345678901"; }), "", ""},
        {"blank user", f([](auto &x) { x.txtUserName = " "; }), "Enter the username.", "txtUserName"},
        {"no source TON", f([](auto &x) { x.cboSourceTON = ""; }), "Select the Source TON (Type Of Number).",
         "cboSourceTON"},
        {"no destination NPI", f([](auto &x) { x.cboDestNPI = ""; }),
         "Select the Destination NPI (Numeric Plan Indicator).", "cboDestNPI"},
    });
}

TEST(ConnectionValidator, NoMessagesPerSecondLimitIsAskedAbout)
{
    ConnectionForm f = smpp();
    f.txtMessagePerSecond = QStringLiteral("0");
    f.cboDestTON = QString(); // the check after the question
    Probe no;
    no.answer = false;
    ValidationResult r = no.validator().ValidateConnection(f);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.focus, QStringLiteral("txtMessagePerSecond"));
    EXPECT_EQ(no.asked, QStringList{ConnectionValidator::throttlingQuestion()});
    EXPECT_TRUE(ConnectionValidator::throttlingQuestion().contains(QStringLiteral("provider. \r\n\r\nDo you want")));

    Probe yes;
    r = yes.validator().ValidateConnection(f);
    EXPECT_EQ(r.message, QStringLiteral("Select the Destination TON (Type Of Number)."));
    f.cboDestTON = QStringLiteral("tonInternational");
    EXPECT_TRUE(yes.validator().ValidateConnection(f).ok);
}

TEST(ConnectionValidator, HttpsFields)
{
    constexpr auto HttpsPortText = "Invalid port number. Enter a port from 1 to 65535, or leave the box empty.";
    const auto f = [](auto change) { return with(https(), change); };
    expectCases({
        {"capital scheme", f([](auto &x) { x.txtURL = "HTTP://a.b"; }), "Enter URL in valid format.", "txtURL"},
        {"no dot in the host", f([](auto &x) { x.txtURL = "http://ab"; }), "Enter URL in valid format.", "txtURL"},
        {"words before the URL", f([](auto &x) { x.txtURL = "go to https://gw.example.com:80/?u=1"; }), "", ""},
        {"blank port", f([](auto &x) { x.txtHTTPSPort = ""; }), "", ""},
        {"port 1", f([](auto &x) { x.txtHTTPSPort = "1"; }), "", ""},
        {"port 65535", f([](auto &x) { x.txtHTTPSPort = "65535"; }), "", ""},
        {"port 0, the initial value", f([](auto &x) { x.txtHTTPSPort = "0"; }), "", ""},
        {"port 65536", f([](auto &x) { x.txtHTTPSPort = "65536"; }), HttpsPortText, "txtHTTPSPort"},
        {"ten digits", f([](auto &x) { x.txtHTTPSPort = "9999999999"; }), HttpsPortText, "txtHTTPSPort"},
        {"blank password", f([](auto &x) { x.txtHTTPSPassword = ""; }), "Enter password.", "txtHTTPSPassword"},
        {"blank prefix", f([](auto &x) { x.txtCountryPrefix = " "; }), "Enter Country Prefix.", "txtCountryPrefix"},
    });
}
