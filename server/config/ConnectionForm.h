#pragma once

#include "server/runtime/DefaultRecords.h"

#include <QString>

// The connection editor's fields as their controls hold them, named after
// them; the initial values are those of a new connection.
struct ConnectionForm {
    static constexpr int GsmDevice = 1;
    static constexpr int SmppGateway = 2;
    static constexpr int HttpsGateway = 3;

    int type = SmppGateway;
    QString txtName;
    QString txtTryCount = QStringLiteral("3");
    bool chkAutostart = true;

    QString cboCOMPort;
    QString cboOperatingMode = QStringLiteral("Transmitter");
    QString txtDataPollIntervalPhone = QStringLiteral("15");
    QString txtEnquireIntervalPhone = QStringLiteral("0");
    QString txtPhoneDelay = QStringLiteral("100");
    bool chkActivateLogPhone = true;
    QString txtIMEI;

    QString txtSMSCIP = QString::fromLatin1(DefaultRecords::DefaultSmscAddress);
    QString txtSMSCPort = QStringLiteral("5555");
    QString cboBindMode = QStringLiteral("Transmitter");
    QString cboSMPPversion = QStringLiteral("3.4");
    QString txtESMEType = QStringLiteral("ESME");
    QString txtUserName;
    QString txtPassword;
    QString txtBindTimeOut = QStringLiteral("15");
    QString cboSourceTON = QStringLiteral("tonUNKNOWN");
    QString cboSourceNPI = QStringLiteral("npiUNKNOWN");
    QString txtSourceAddr;
    QString txtESMEShortCode;
    QString cboDestTON = QStringLiteral("tonInternational");
    QString cboDestNPI = QStringLiteral("npiISDN");
    QString txtDataPollInterval = QStringLiteral("10");
    QString txtEnquireInterval = QStringLiteral("60");
    QString txtRetryCount = QStringLiteral("15");
    QString txtRetryInterval = QStringLiteral("10");
    QString txtMessagePerSecond = QStringLiteral("3");
    bool chkActivateLog = true;
    QString txtMessageLength = QStringLiteral("160");
    bool chkUseTLV = false;

    QString txtURL;
    QString txtHTTPSUserName;
    QString txtHTTPSPassword;
    QString txtHTTPSPort = QStringLiteral("0");
    QString txtCountryPrefix = QStringLiteral("91");
};
