#include "server/config/ConnectionValidator.h"

#include "util/TextReaders.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isEmpty(const QString &text)
{
    return text.trimmed().isEmpty();
}

double value(const QString &text)
{
    return TextReaders::valLeading(text);
}

bool numeric(const QString &text)
{
    return TextReaders::readsAsNumber(text, true);
}

ValidationResult fail(const char *message, const char *focus = nullptr)
{
    return ValidationResult::failed(QString::fromLatin1(message), focus ? QString::fromLatin1(focus) : QString());
}

const QString CrLf = QStringLiteral("\r\n");

} // namespace

ConnectionValidator::ConnectionValidator(const QString &accountId, const QString &loadedName, Lookups lookups)
    : m_accountId(accountId), m_loadedName(loadedName), m_lookups(std::move(lookups))
{
}

QString ConnectionValidator::urlPattern()
{
    return QStringLiteral(R"((http|https)://([\w\-]+\.)+[\w\-]+(/[\w\- ./?%&=]*)?)");
}

QString ConnectionValidator::phoneDelayText()
{
    return QStringLiteral("Enter message send delay. Please enter 0 (Zero) if you do not want to use Message Delay. ")
        + CrLf + QStringLiteral("Please note that on most GSM Devices with data cable connection, there should be a delay ")
        + CrLf + QStringLiteral("of at least 100 Milliseconds.");
}

QString ConnectionValidator::throttlingQuestion()
{
    return QStringLiteral("You are setting 0 (Zero) as Messages per second. This indicates that ")
        + QStringLiteral("the system will try to send as many messages as it can in a second, ")
        + QStringLiteral("i.e. it will use Maximum Throttling achievable by the system. ")
        + QStringLiteral("Most SMPP Gateways will not accept a more than a certain number of ")
        + QStringLiteral("Messages per Second and will generate a 'Throttling Error' for messages ")
        + QStringLiteral("which exceed the limit set by the SMPP provider. ") + CrLf + CrLf
        + QStringLiteral("Do you want to continue with this setting ? ");
}

ValidationResult ConnectionValidator::ValidateConnection(const ConnectionForm &form) const
{
    if (isEmpty(form.txtName))
        return fail("Please enter the Connection name.", "txtName");
    if (isEmpty(form.txtTryCount))
        return fail("Please enter the number of tries for a failed message.", "txtTryCount");
    if (form.txtName.toUpper() != m_loadedName.toUpper() && m_lookups.nameInUse(form.txtName.trimmed().toUpper()))
        return fail("A Connection already exists in this name, please select a different name.", "txtName");

    switch (form.type) {
    case ConnectionForm::GsmDevice: {
        if (ValidationResult r = ValidateGSM(form); !r.ok)
            return r;
        for (const PortUse &use : m_lookups.gsmPorts()) {
            if (!m_accountId.isEmpty() && m_accountId == use.id)
                continue;
            if (use.portName == form.cboCOMPort)
                return ValidationResult::failed(QStringLiteral("Another Connection is already configured for ")
                                                + form.cboCOMPort
                                                + QStringLiteral(". Two Connections cannot use the same port."));
        }
        break;
    }
    case ConnectionForm::SmppGateway:
        return ValidateSMPP(form);
    case ConnectionForm::HttpsGateway:
        return ValidateHTTPS(form);
    default:
        break;
    }
    return ValidationResult::passed();
}

ValidationResult ConnectionValidator::ValidateGSM(const ConnectionForm &f) const
{
    if (isEmpty(f.cboCOMPort))
        return fail("Please select the port to which the data cable is attached.");
    if (isEmpty(f.cboOperatingMode))
        return fail("Please select the mode that the GSM Device will operate in.", "cboOperatingMode");
    if (isEmpty(f.txtDataPollIntervalPhone))
        return fail("Enter message checking interval.", "txtDataPollIntervalPhone");
    if (value(f.txtDataPollIntervalPhone) < 5)
        return fail("Message checking interval for GSM Devices cannot be less than 5 seconds.",
                    "txtDataPollIntervalPhone");
    if (isEmpty(f.txtEnquireIntervalPhone))
        return fail("Enter connection checking interval.", "txtEnquireIntervalPhone");
    return checkPhoneDelay(f.txtPhoneDelay);
}

ValidationResult ConnectionValidator::checkPhoneDelay(const QString &delay)
{
    if (isEmpty(delay))
        return ValidationResult::failed(phoneDelayText(), QStringLiteral("txtPhoneDelay"));
    // The workers read the delay as a 16-bit number.
    if (value(delay) > MaxPhoneDelay)
        return fail("Message send delay cannot be more than 32767 Milliseconds.", "txtPhoneDelay");
    return ValidationResult::passed();
}

ValidationResult ConnectionValidator::ValidateSMPP(const ConnectionForm &f) const
{
    if (isEmpty(f.txtSMSCIP))
        return fail("Enter the SMPP Gateway IP Address.", "txtSMSCIP");
    const QString address = f.txtSMSCIP.trimmed();
    if (value(QString(address).remove(u'.')) == 0)
        return fail("Invalid SMPP Gateway IP Address.", "txtSMSCIP");
    const QStringList parts = address.split(u'.');
    if (parts.size() < 4)
        return fail("Enter a valid SMPP Gateway IP Address.", "txtSMSCIP");
    for (int i = 0; i < 4; ++i) {
        if (!numeric(parts.at(i)))
            return fail("Enter a valid SMPP Gateway IP Address.", "txtSMSCIP");
    }
    if (isEmpty(f.txtSMSCPort))
        return fail("Enter the port number.", "txtSMSCPort");
    if (const double port = value(f.txtSMSCPort); port == 0 || port > 65535)
        return fail("Invalid port number", "txtSMSCPort");
    if (isEmpty(f.cboBindMode))
        return fail("Select the Bind Mode.", "cboBindMode");
    if (isEmpty(f.txtSourceAddr))
        return fail("Enter the Source Address (Sender Number) assigned for this ESME.", "txtSourceAddr");
    if (isEmpty(f.txtBindTimeOut))
        return fail("Enter connection timeout value.", "txtBindTimeOut");
    if (value(f.txtBindTimeOut) == 0)
        return fail("Connection timeout value cannot be 0.", "txtBindTimeOut");
    if (isEmpty(f.txtUserName))
        return fail("Enter the username.", "txtUserName");
    if (isEmpty(f.cboSMPPversion))
        return fail("Select the SMPP Interface.", "cboSMPPversion");
    if (isEmpty(f.cboSourceTON))
        return fail("Select the Source TON (Type Of Number).", "cboSourceTON");
    if (isEmpty(f.cboSourceNPI))
        return fail("Select the Source NPI (Numeric Plan Indicator).", "cboSourceNPI");
    if (!numeric(f.txtSourceAddr) && f.txtSourceAddr.size() > 11)
        return fail("Alphanumeric sender address can contain maximum of 11 characters.", "txtSourceAddr");
    if (isEmpty(f.txtDataPollInterval))
        return fail("Enter message checking interval.", "txtDataPollInterval");
    if (f.cboBindMode.toUpper() == QStringLiteral("RECEIVER") && value(f.txtDataPollInterval) > 0)
        return ValidationResult::failed(
            QStringLiteral("You have selected the BIND_MODE as 'Receiver'. SMPP Gateways do ")
                + QStringLiteral("not allow 'Receiver' bound ESMEs to transmit messages. So there ")
                + QStringLiteral("is no need to set the 'Send messages' interval. Please set it to 0 (Zero)."),
            QStringLiteral("txtDataPollInterval"));
    if (isEmpty(f.txtEnquireInterval))
        return fail("Enter Enquire Link interval.", "txtEnquireInterval");
    if (isEmpty(f.txtRetryCount))
        return fail("Enter retry count.", "txtRetryCount");
    if (isEmpty(f.txtRetryInterval))
        return fail("Enter retry interval.", "txtRetryInterval");
    if (isEmpty(f.txtMessagePerSecond))
        return fail("Enter maximum messages that can be sent per second.", "txtMessagePerSecond");
    if (value(f.txtMessagePerSecond) == 0 && !m_lookups.ask(throttlingQuestion()))
        return ValidationResult::failed(QString(), QStringLiteral("txtMessagePerSecond"));
    if (isEmpty(f.cboDestTON))
        return fail("Select the Destination TON (Type Of Number).", "cboDestTON");
    if (isEmpty(f.cboDestNPI))
        return fail("Select the Destination NPI (Numeric Plan Indicator).", "cboDestNPI");
    return ValidationResult::passed();
}

ValidationResult ConnectionValidator::ValidateHTTPS(const ConnectionForm &f) const
{
    if (isEmpty(f.txtURL))
        return fail("Enter the URL.", "txtURL");
    if (!QRegularExpression(urlPattern()).match(f.txtURL).hasMatch())
        return fail("Enter URL in valid format.", "txtURL");
    if (isEmpty(f.txtHTTPSUserName))
        return fail("Enter the username.", "txtHTTPSUserName");
    if (isEmpty(f.txtHTTPSPassword))
        return fail("Enter password.", "txtHTTPSPassword");
    if (isEmpty(f.txtCountryPrefix))
        return fail("Enter Country Prefix.", "txtCountryPrefix");
    // The box takes ten digits; SMSC_PORT holds a port, 0 (the box's initial
    // value: none chosen) or nothing.
    if (!isEmpty(f.txtHTTPSPort)) {
        bool whole = false;
        const qlonglong port = f.txtHTTPSPort.trimmed().toLongLong(&whole);
        if (!whole || port < 0 || port > 65535)
            return fail("Invalid port number. Enter a port from 1 to 65535, or leave the box empty.", "txtHTTPSPort");
    }
    return ValidationResult::passed();
}
