#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// "From Address Book...": the address book component, made by its ProgID for
// each use, shows its recipient picker; the chosen contacts' numbers that
// pass the list's rule come back. Failures and left-out recipients are shown
// as warnings here.
class AddressBookPicker
{
public:
    static constexpr auto ProgID = "QOVAAddressBook.clsMain";

    explicit AddressBookPicker(qint32 userId) : m_userId(userId) {}

    QStringList pick(const std::function<bool(const QString &)> &accepts, const QStringList &listed) const;

private:
    qint32 m_userId;
};
