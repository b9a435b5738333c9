#pragma once

#include "addressbook/AddressBookContext.h"
#include "addressbook/ContactRecord.h"

#include <QDialog>

class AddressBookData;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The contact editor, modal: a new contact of a folder, or an existing one.
// OK checks the fields in order, shows the first failure as a warning and
// focuses its field; then it saves and closes. A failed save is shown and
// the editor stays open.
class frmContact : public QDialog
{
    Q_OBJECT

public:
    // contactId 0: a new contact in folderId.
    frmContact(const AddressBookContext &context, AddressBookData &data, qint32 folderId, qint32 contactId = 0,
               QWidget *parent = nullptr);

    // The fields as they stand, texts trimmed.
    ContactRecord record() const;
    void setRecord(const ContactRecord &contact);
    // The id after a save; 0 before.
    qint32 savedId() const { return m_record.id; }

private:
    void cmdOK_Click();
    QWidget *fieldWidget(int field) const;

    AddressBookContext m_context;
    AddressBookData &m_data;
    ContactRecord m_record;

    QLineEdit *txtFirstName;
    QLineEdit *txtMiddleName;
    QLineEdit *txtLastName;
    QLineEdit *txtMobileNo;
    QLineEdit *txtCountryCode;
    QLineEdit *txtEmail;
    QLineEdit *txtAddress;
    QLineEdit *txtOrganisation;
    QComboBox *cboSex;
    QSpinBox *updAge;
    QLineEdit *txtCity;
    QLineEdit *txtState;
    QLineEdit *txtCountry;
    QLineEdit *txtZip;
    QLineEdit *txtHomePhone;
    QLineEdit *txtOfficePhone;
    QLineEdit *txtFax;
    QCheckBox *chkBirthday;
    QDateEdit *dtpBirthday;
    QCheckBox *chkAnniversary;
    QDateEdit *dtpAnniversary;
    QLineEdit *txtHobby;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
