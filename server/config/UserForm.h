#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The user editor's fields as their controls hold them, named after them.
struct UserForm {
    QString txtName;
    QString txtFullName;
    QString txtPassword;
    QString txtConfirmPassword;
    QString txtCreditsAvailable;
    QString txtCreditsUsed;
    QString txtCreditsReset;
    QString txtSenderAddress;
    bool chkSenderAddrOverride = false;
    bool chkAdministrator = false;
    bool chkLoginDisabled = false;
    QList<qint32> grantedAccounts; // the checked connections, in list order
};
