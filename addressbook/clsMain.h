#pragma once

#include "addressbook/AddressBookContext.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QtGlobal>


// The address book component, reached by member name: Init once, then the
// management window (LoadAddressBook) and the recipient picker
// (LoadRecipients), whose choice SelectedRecipients reads. State is the
// object's own, so one long-lived object (the console's) and one per use
// (the alert task editor's) both work. Releasing it closes its window.
class clsMain : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList SelectedRecipients READ SelectedRecipients)

public:
    static constexpr auto ProgID = "QOVAAddressBook.clsMain";
    static constexpr qint16 RuntAtServer = 1;

    static inline const QString NotInitialised =
        QStringLiteral("Initialisation routine for AddressBook DLL has not been done.");
    static inline const QString UserMissing = QStringLiteral("User has been either deleted or disabled");
    static inline const QString NoRights = QStringLiteral("You do not have rights to access address book.")
                                           + QStringLiteral(" Please contact Administrator.");

    explicit clsMain(QObject *parent = nullptr);
    ~clsMain() override;

    // Registers the class for creation by ProgID.
    static void registerClass();

    Q_INVOKABLE qint16 Init(const QString &p_ClientDBString, const QString &p_RemoteDBString, qint16 p_Runfor,
                            const QString &p_DbType, const QString &LogFile = QString());
    Q_INVOKABLE qint32 LoadAddressBook(qint32 p_UserId);
    Q_INVOKABLE qint16 LoadRecipients(qint32 p_UserId, bool p_ExpandGroups = false, bool p_IsPOSModule = false);
    QStringList SelectedRecipients() const { return m_selected; }

    Q_INVOKABLE bool ValidateEmail(const QString &text) const;
    Q_INVOKABLE bool IsNumericInputKey(int key, bool blockDecimals, bool blockSemicolons) const;

    bool isReady() const { return m_ready; }
    qint16 runFor() const { return m_runFor; }
    QString logFile() const { return m_context.logFile; }
    // The management window while it is open.
    QWidget *window() const { return m_window; }

private:
    enum class Check { Passed, Refused };
    Check checkUser(qint32 userId, bool administrator);
    bool onGuiThread() const;

    AddressBookContext m_context;
    qint16 m_runFor = 0;
    bool m_ready = false;
    QStringList m_selected;
    QPointer<QWidget> m_window;
};
