#include "addressbook/frmContact.h"

#include "addressbook/AddressBookData.h"
#include "addressbook/ContactRules.h"
#include "platform/sink/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString Module = QStringLiteral("frmContact");

std::optional<QDate> dateOf(const QCheckBox *set, const QDateEdit *edit)
{
    return set->isChecked() ? std::optional<QDate>(edit->date()) : std::nullopt;
}

void showDate(QCheckBox *set, QDateEdit *edit, const std::optional<QDate> &date)
{
    set->setChecked(date.has_value());
    edit->setDate(date.value_or(QDate::currentDate()));
    edit->setEnabled(date.has_value());
}

} // namespace

frmContact::frmContact(const AddressBookContext &context, AddressBookData &data, qint32 folderId, qint32 contactId,
                       QWidget *parent)
    : QDialog(parent), m_context(context), m_data(data)
{
    setObjectName(Module);
    setWindowTitle(contactId == 0 ? QStringLiteral("New Contact") : QStringLiteral("Contact Properties"));

    const auto line = [this](const char *name, int width) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(width);
        return edit;
    };
    txtFirstName = line("txtFirstName", 50);
    txtMiddleName = line("txtMiddleName", 50);
    txtLastName = line("txtLastName", 50);
    txtMobileNo = line("txtMobileNo", 50);
    txtCountryCode = line("txtCountryCode", 10);
    txtEmail = line("txtEmail", 50);
    txtAddress = line("txtAddress", 50);
    txtOrganisation = line("txtOrganisation", 50);
    cboSex = new QComboBox(this);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    updAge = new QSpinBox(this);
    updAge->setObjectName(QStringLiteral("updAge"));
    updAge->setRange(0, 150);
    txtCity = line("txtCity", 100);
    txtState = line("txtState", 100);
    txtCountry = line("txtCountry", 100);
    txtZip = line("txtZip", 20);
    txtHomePhone = line("txtHomePhone", 20);
    txtOfficePhone = line("txtOfficePhone", 20);
    txtFax = line("txtFax", 20);
    const auto dateField = [this](const char *check, const char *edit, QCheckBox *&box, QDateEdit *&date,
                                  const QString &caption) {
        box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(check));
        date = new QDateEdit(this);
        date->setObjectName(QString::fromLatin1(edit));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setEnabled(false);
        connect(box, &QCheckBox::toggled, date, &QWidget::setEnabled);
        auto *row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(date, 1);
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        return std::pair{label, row};
    };
    const auto birthday = dateField("chkBirthday", "dtpBirthday", chkBirthday, dtpBirthday, QStringLiteral("&Birthday:"));
    const auto anniversary =
        dateField("chkAnniversary", "dtpAnniversary", chkAnniversary, dtpAnniversary, QStringLiteral("A&nniversary:"));
    txtHobby = line("txtHobby", 50);

    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("&First name:"), txtFirstName);
    left->addRow(QStringLiteral("M&iddle name:"), txtMiddleName);
    left->addRow(QStringLiteral("&Last name:"), txtLastName);
    left->addRow(QStringLiteral("&Mobile number:"), txtMobileNo);
    left->addRow(QStringLiteral("Co&untry code:"), txtCountryCode);
    left->addRow(QStringLiteral("&E-mail:"), txtEmail);
    left->addRow(QStringLiteral("&Organisation:"), txtOrganisation);
    left->addRow(QStringLiteral("Se&x:"), cboSex);
    left->addRow(QStringLiteral("&Age:"), updAge);
    left->addRow(birthday.first, birthday.second);
    left->addRow(anniversary.first, anniversary.second);
    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("A&ddress:"), txtAddress);
    right->addRow(QStringLiteral("&City:"), txtCity);
    right->addRow(QStringLiteral("&State:"), txtState);
    right->addRow(QStringLiteral("Coun&try:"), txtCountry);
    right->addRow(QStringLiteral("&Zip:"), txtZip);
    right->addRow(QStringLiteral("&Home phone:"), txtHomePhone);
    right->addRow(QStringLiteral("O&ffice phone:"), txtOfficePhone);
    right->addRow(QStringLiteral("Fax:"), txtFax);
    right->addRow(QStringLiteral("Hobb&y:"), txtHobby);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(16);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmContact::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_record.folderId = folderId;
    if (contactId != 0)
        setRecord(m_data.contact(contactId));
    else
        setRecord(m_record);
    resize(720, sizeHint().height());
}

ContactRecord frmContact::record() const
{
    ContactRecord c;
    c.id = m_record.id;
    c.folderId = m_record.folderId;
    c.firstName = txtFirstName->text().trimmed();
    c.middleName = txtMiddleName->text().trimmed();
    c.lastName = txtLastName->text().trimmed();
    c.mobileNo = txtMobileNo->text().trimmed();
    c.countryCode = txtCountryCode->text().trimmed();
    c.email = txtEmail->text().trimmed();
    c.address = txtAddress->text().trimmed();
    c.organisation = txtOrganisation->text().trimmed();
    c.sex = cboSex->currentText();
    c.age = updAge->value();
    c.city = txtCity->text().trimmed();
    c.state = txtState->text().trimmed();
    c.country = txtCountry->text().trimmed();
    c.zip = txtZip->text().trimmed();
    c.homePhone = txtHomePhone->text().trimmed();
    c.officePhone = txtOfficePhone->text().trimmed();
    c.fax = txtFax->text().trimmed();
    c.birthday = dateOf(chkBirthday, dtpBirthday);
    c.anniversary = dateOf(chkAnniversary, dtpAnniversary);
    c.hobby = txtHobby->text().trimmed();
    return c;
}

void frmContact::setRecord(const ContactRecord &c)
{
    m_record = c;
    txtFirstName->setText(c.firstName);
    txtMiddleName->setText(c.middleName);
    txtLastName->setText(c.lastName);
    txtMobileNo->setText(c.mobileNo);
    txtCountryCode->setText(c.countryCode);
    txtEmail->setText(c.email);
    txtAddress->setText(c.address);
    txtOrganisation->setText(c.organisation);
    cboSex->setCurrentIndex(std::max(0, cboSex->findText(c.sex)));
    updAge->setValue(c.age);
    txtCity->setText(c.city);
    txtState->setText(c.state);
    txtCountry->setText(c.country);
    txtZip->setText(c.zip);
    txtHomePhone->setText(c.homePhone);
    txtOfficePhone->setText(c.officePhone);
    txtFax->setText(c.fax);
    showDate(chkBirthday, dtpBirthday, c.birthday);
    showDate(chkAnniversary, dtpAnniversary, c.anniversary);
    txtHobby->setText(c.hobby);
}

QWidget *frmContact::fieldWidget(int field) const
{
    switch (ContactRules::Field(field)) {
    case ContactRules::Field::FirstName: return txtFirstName;
    case ContactRules::Field::MobileNo: return txtMobileNo;
    case ContactRules::Field::CountryCode: return txtCountryCode;
    case ContactRules::Field::Email: return txtEmail;
    }
    return nullptr;
}

void frmContact::cmdOK_Click()
{
    try {
        ContactRecord contact = record();
        if (const std::optional<ContactRules::Failure> failure = ContactRules::check(contact)) {
            MessageSink::instance().show(failure->message, MessageSink::Exclamation);
            if (QWidget *field = fieldWidget(int(failure->field)))
                field->setFocus();
            return;
        }
        if (contact.id == 0)
            contact.id = m_data.insertContact(contact);
        else
            m_data.updateContact(contact);
        m_record = contact;
        accept();
    } catch (...) {
        m_context.logError(QStringLiteral("cmdOK_Click"), Module, true);
    }
}
