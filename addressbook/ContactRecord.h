#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

// One row of SMS_ABCONTACTS as the contact editor shows and saves it. Texts
// are held trimmed; an unset date is Null in the table.
struct ContactRecord {
    qint32 id = 0; // 0 for a contact not saved yet
    qint32 folderId = 0;

    QString firstName;
    QString middleName;
    QString lastName;
    QString mobileNo;
    QString countryCode;
    QString email;
    QString address;
    QString organisation;
    QString sex; // "", "M" or "F"
    int age = 0;
    QString city;
    QString state;
    QString country;
    QString zip;
    QString homePhone;
    QString officePhone;
    QString fax;
    std::optional<QDate> birthday;
    std::optional<QDate> anniversary;
    QString hobby;

    bool operator==(const ContactRecord &) const = default;
};
