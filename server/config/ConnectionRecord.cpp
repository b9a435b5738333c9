#include "server/config/ConnectionRecord.h"

#include "common/NumberingNames.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbResultSet.h"
#include "server/runtime/Service.h"

namespace {

// Reads the columns of one row, logging the Nulls that keep an initial value.
class RowReader
{
public:
    explicit RowReader(const DbResultSet &row) : m_row(row) {}

    QString text(const char *column) const { return m_row.text(QString::fromLatin1(column)); }
    void keep(const char *column, QString &field) const
    {
        if (!isNull(column))
            field = text(column);
    }
    void keep(const char *column, bool &field) const
    {
        if (!isNull(column))
            field = m_row.toInt(QString::fromLatin1(column)) != 0;
    }
    void keepName(const char *column, QString &field, QString (*name)(const QString &)) const
    {
        if (!isNull(column))
            field = name(text(column));
    }

private:
    bool isNull(const char *column) const
    {
        if (!m_row.isNull(QString::fromLatin1(column)))
            return false;
        Service::LogLine(QStringLiteral(" SMS_ACCOUNT %1: %2 is Null, the initial value is shown.")
                             .arg(text("ID"), QString::fromLatin1(column)));
        return true;
    }

    const DbResultSet &m_row;
};

} // namespace

QString ConnectionRecord::typeLetter(int type)
{
    switch (type) {
    case ConnectionForm::GsmDevice:
        return QStringLiteral("P");
    case ConnectionForm::SmppGateway:
        return QStringLiteral("S");
    case ConnectionForm::HttpsGateway:
        return QStringLiteral("H");
    default:
        return QString();
    }
}

ConnectionForm ConnectionRecord::fromRow(const DbResultSet &row)
{
    ConnectionForm f;
    const RowReader r(row);
    r.keep("NAME", f.txtName);
    r.keep("NO_OF_TRY", f.txtTryCount);
    const QString type = r.text("TYPE");
    if (type == QStringLiteral("P")) {
        f.type = ConnectionForm::GsmDevice;
        r.keep("PORTNAME", f.cboCOMPort);
        f.cboOperatingMode = r.text("BIND_MODE");
        f.txtDataPollIntervalPhone = r.text("DATAPOLL_INTERVAL");
        f.txtEnquireIntervalPhone = r.text("ENQUIRELINK_INTERVAL");
        f.txtPhoneDelay = r.text("LATENCY");
        r.keep("LOGGING", f.chkActivateLogPhone);
        f.txtIMEI = r.text("IMEI");
    } else if (type == QStringLiteral("S")) {
        f.type = ConnectionForm::SmppGateway;
        f.txtSMSCIP = r.text("SMSC_IP");
        f.txtSMSCPort = r.text("SMSC_PORT");
        f.cboBindMode = r.text("BIND_MODE");
        f.txtUserName = r.text("SYSTEM_ID");
        f.txtPassword = r.text("PASSWORD");
        f.txtESMEType = r.text("SYSTEM_TYPE");
        f.cboSMPPversion = r.text("INTERFACE_VERSION");
        r.keepName("ADDR_TON", f.cboSourceTON, TonName);
        r.keepName("ADDR_NPI", f.cboSourceNPI, NpiName);
        f.txtSourceAddr = r.text("SOURCE_ADDR");
        f.txtESMEShortCode = r.text("ADDRESS_RANGE");
        r.keep("MESSAGE_LENGTH", f.txtMessageLength);
        f.txtBindTimeOut = r.text("BIND_TIMEOUT");
        f.txtDataPollInterval = r.text("DATAPOLL_INTERVAL");
        f.txtEnquireInterval = r.text("ENQUIRELINK_INTERVAL");
        f.txtRetryCount = r.text("RETRY_COUNT");
        f.txtRetryInterval = r.text("RETRY_INTERVAL");
        f.txtMessagePerSecond = r.text("MAX_MESSAGES");
        r.keep("LOGGING", f.chkActivateLog);
        r.keep("USE_PAYLOAD_TLV", f.chkUseTLV);
        r.keepName("DEST_ADDR_TON", f.cboDestTON, TonName);
        r.keepName("DEST_ADDR_NPI", f.cboDestNPI, NpiName);
    } else if (type == QStringLiteral("H")) {
        f.type = ConnectionForm::HttpsGateway;
        f.txtURL = r.text("URL");
        f.txtHTTPSUserName = r.text("SYSTEM_ID");
        f.txtHTTPSPassword = r.text("PASSWORD");
        f.txtHTTPSPort = r.text("SMSC_PORT");
        f.txtCountryPrefix = r.text("COUNTRY_PREFIX");
    }
    f.chkAutostart = r.text("StartMode") == QStringLiteral("A");
    return f;
}

ConnectionRecord::Columns ConnectionRecord::columns(const ConnectionForm &f)
{
    const auto flag = [](bool checked) { return QVariant(checked ? 1 : 0); };
    Columns c{{QStringLiteral("NAME"), f.txtName}, {QStringLiteral("NO_OF_TRY"), f.txtTryCount}};
    c.append({QStringLiteral("TYPE"), typeLetter(f.type)});
    switch (f.type) {
    case ConnectionForm::GsmDevice:
        c.append({{QStringLiteral("PORTNAME"), f.cboCOMPort},
                  {QStringLiteral("MESSAGE_LENGTH"), GsmMessageLength},
                  {QStringLiteral("BIND_MODE"), f.cboOperatingMode},
                  {QStringLiteral("DATAPOLL_INTERVAL"), f.txtDataPollIntervalPhone},
                  {QStringLiteral("ENQUIRELINK_INTERVAL"), f.txtEnquireIntervalPhone},
                  {QStringLiteral("LATENCY"), f.txtPhoneDelay},
                  {QStringLiteral("LOGGING"), flag(f.chkActivateLogPhone)},
                  {QStringLiteral("IMEI"), f.txtIMEI}});
        break;
    case ConnectionForm::SmppGateway:
        c.append({{QStringLiteral("SMSC_IP"), f.txtSMSCIP},
                  {QStringLiteral("SMSC_PORT"), f.txtSMSCPort},
                  {QStringLiteral("BIND_MODE"), f.cboBindMode},
                  {QStringLiteral("SYSTEM_ID"), f.txtUserName},
                  {QStringLiteral("PASSWORD"), f.txtPassword},
                  {QStringLiteral("SYSTEM_TYPE"), f.txtESMEType},
                  {QStringLiteral("INTERFACE_VERSION"), f.cboSMPPversion},
                  {QStringLiteral("ADDR_TON"), TonFromName(f.cboSourceTON)},
                  {QStringLiteral("ADDR_NPI"), NpiFromName(f.cboSourceNPI)},
                  {QStringLiteral("SOURCE_ADDR"), f.txtSourceAddr},
                  {QStringLiteral("ADDRESS_RANGE"), f.txtESMEShortCode},
                  {QStringLiteral("MESSAGE_LENGTH"), f.txtMessageLength},
                  {QStringLiteral("BIND_TIMEOUT"), f.txtBindTimeOut},
                  {QStringLiteral("DATAPOLL_INTERVAL"), f.txtDataPollInterval},
                  {QStringLiteral("ENQUIRELINK_INTERVAL"), f.txtEnquireInterval},
                  {QStringLiteral("RETRY_COUNT"), f.txtRetryCount},
                  {QStringLiteral("RETRY_INTERVAL"), f.txtRetryInterval},
                  {QStringLiteral("MAX_MESSAGES"), f.txtMessagePerSecond},
                  {QStringLiteral("LOGGING"), flag(f.chkActivateLog)},
                  {QStringLiteral("USE_PAYLOAD_TLV"), flag(f.chkUseTLV)},
                  {QStringLiteral("DEST_ADDR_TON"), TonFromName(f.cboDestTON)},
                  {QStringLiteral("DEST_ADDR_NPI"), NpiFromName(f.cboDestNPI)}});
        break;
    case ConnectionForm::HttpsGateway:
        c.append({{QStringLiteral("URL"), f.txtURL},
                  {QStringLiteral("SYSTEM_ID"), f.txtHTTPSUserName},
                  {QStringLiteral("PASSWORD"), f.txtHTTPSPassword},
                  {QStringLiteral("SMSC_PORT"),
                   f.txtHTTPSPort.trimmed().isEmpty() ? DbCommand::null<int>() : QVariant(f.txtHTTPSPort)},
                  {QStringLiteral("COUNTRY_PREFIX"), f.txtCountryPrefix}});
        break;
    default:
        break;
    }
    c.append({QStringLiteral("StartMode"), f.chkAutostart ? QStringLiteral("A") : QStringLiteral("M")});
    return c;
}
