#include "server/config/frmUser.h"

#include "server/config/ConfigSql.h"
#include "server/config/UserValidator.h"
#include "server/console/IBaseData.h"
#include "server/editing/EditorSupport.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "util/TextReaders.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EditorSupport;

namespace {

// A label with its note in a second line.
QString withNote(const QString &label, const QString &note)
{
    return label + u'\n' + note;
}

} // namespace

frmUser::frmUser(ConsoleRefresh &console, QWidget *parent) : QDialog(parent), m_console(console)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    RuntimeState &s = RuntimeState::instance();
    if (s.BaseData)
        m_repository = std::make_unique<UserRepository>(*s.BaseData, s.ServerDBString);

    auto *grid = new QGridLayout(this);

    auto *fraUser = new QGroupBox(QStringLiteral(" User Information "), this);
    auto *userForm = new QFormLayout(fraUser);
    txtName = lineEdit(fraUser, "txtName", 50);
    userForm->addRow(QStringLiteral("User name"), txtName);
    txtFullName = lineEdit(fraUser, "txtFullName", 50);
    userForm->addRow(QStringLiteral("Full name"), txtFullName);
    txtPassword = lineEdit(fraUser, "txtPassword", 12);
    txtPassword->setEchoMode(QLineEdit::Password);
    userForm->addRow(withNote(QStringLiteral("Password"), QStringLiteral("(12 chars Max.)")), txtPassword);
    txtConfirmPassword = lineEdit(fraUser, "txtConfirmPassword", 12);
    txtConfirmPassword->setEchoMode(QLineEdit::Password);
    userForm->addRow(QStringLiteral("Confirm password"), txtConfirmPassword);
    grid->addWidget(fraUser, 0, 0);

    auto *fraRights = new QGroupBox(QStringLiteral(" Account Rights Management "), this);
    auto *rights = new QVBoxLayout(fraRights);
    rights->addWidget(new QLabel(QStringLiteral("Can send messages using the following accounts "), fraRights));
    lvwAccountRights = new QTreeWidget(fraRights);
    lvwAccountRights->setObjectName(QStringLiteral("lvwAccountRights"));
    lvwAccountRights->setRootIsDecorated(false);
    lvwAccountRights->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rights->addWidget(lvwAccountRights);
    grid->addWidget(fraRights, 0, 1, 2, 1);

    fraCredits = new QGroupBox(QStringLiteral(" Credit Management "), this);
    fraCredits->setObjectName(QStringLiteral("fraCredits"));
    auto *credits = new QFormLayout(fraCredits);
    txtCreditsAvailable = lineEdit(fraCredits, "txtCreditsAvailable", 9);
    NumericBoxFilter::install(*txtCreditsAvailable, true);
    credits->addRow(withNote(QStringLiteral("Credit limit"), QStringLiteral("(Leave blank for unlimited)")),
                    txtCreditsAvailable);
    txtCreditsUsed = lineEdit(fraCredits, "txtCreditsUsed", 9);
    txtCreditsUsed->setReadOnly(true);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    txtCreditsUsed->setFont(bold);
    QPalette tooltip = txtCreditsUsed->palette();
    tooltip.setColor(QPalette::Base, tooltip.color(QPalette::ToolTipBase));
    txtCreditsUsed->setPalette(tooltip);
    credits->addRow(QStringLiteral("Credits used"), txtCreditsUsed);
    txtCreditsReset = lineEdit(fraCredits, "txtCreditsReset", 9);
    NumericBoxFilter::install(*txtCreditsReset, true);
    cmdResetCredits = button(fraCredits, "cmdResetCredits", QStringLiteral("&Reset"));
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(txtCreditsReset);
    resetRow->addWidget(cmdResetCredits);
    credits->addRow(QStringLiteral("Reset used credits"), resetRow);
    grid->addWidget(fraCredits, 0, 2);

    auto *fraSecurity = new QGroupBox(QStringLiteral(" Security Management "), this);
    auto *security = new QVBoxLayout(fraSecurity);
    chkAdministrator = checkBox(fraSecurity, "chkAdministrator", QStringLiteral("Can access Server Console"));
    chkLoginDisabled = checkBox(fraSecurity, "chkLoginDisabled", QStringLiteral("Block login for this user "));
    security->addWidget(chkAdministrator);
    security->addWidget(chkLoginDisabled);
    grid->addWidget(fraSecurity, 1, 0);

    fraSenderAddress = new QGroupBox(QStringLiteral(" Sender Address Management"), this);
    fraSenderAddress->setObjectName(QStringLiteral("fraSenderAddress"));
    auto *sender = new QFormLayout(fraSenderAddress);
    txtSenderAddress = lineEdit(fraSenderAddress, "txtSenderAddress", 21);
    sender->addRow(QStringLiteral("Set Sender Address as"), txtSenderAddress);
    chkSenderAddrOverride =
        checkBox(fraSenderAddress, "chkSenderAddrOverride", QStringLiteral("Can override Sender Address"));
    sender->addRow(chkSenderAddrOverride);
    grid->addWidget(fraSenderAddress, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    for (QLineEdit *edit : {txtName, txtFullName, txtPassword, txtConfirmPassword, txtCreditsAvailable, txtCreditsUsed,
                            txtCreditsReset, txtSenderAddress})
        edit->setMaximumWidth(110);
    txtCreditsReset->setMaximumWidth(60);
    lvwAccountRights->setMinimumWidth(150);
    setFixedSize(qMax(sizeHint().width(), twips(10605)), qMax(sizeHint().height(), twips(5370)));

    for (QLineEdit *edit : {txtName, txtFullName, txtPassword, txtConfirmPassword, txtCreditsAvailable, txtCreditsReset,
                            txtSenderAddress})
        edit->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdResetCredits, &QPushButton::clicked, this, [this] { cmdResetCredits_Click(); });
    connect(lvwAccountRights, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item) { lvwAccountRights_ItemCheck(item); });
}

frmUser::~frmUser() = default;

// Entering a box selects its whole text.
bool frmUser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void frmUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!std::exchange(m_loaded, true))
        Form_Load();
}

void frmUser::Form_Load()
{
    m_LoadedUserName.clear();
    setWindowTitle(isNewUser() ? QStringLiteral("New User") : QStringLiteral("Modify User"));
    trapped(QStringLiteral("Error occurred while preparing command.Sub:Prepare_Command()"), [this] {
        if (m_repository)
            m_repository->prepareReset();
    });
    m_loadComplete = isNewUser();
    trapped(QStringLiteral("Error occured while loading user data"), [this] { LoadUserData(); });
}

void frmUser::LoadUserData()
{
    LoadAccountRights();
    if (isNewUser())
        return;
    const UserRepository::Loaded loaded = m_repository->load(m_userId);
    if (loaded.found) {
        const UserForm &f = loaded.form;
        txtName->setText(f.txtName);
        txtFullName->setText(f.txtFullName);
        chkLoginDisabled->setChecked(f.chkLoginDisabled);
        chkAdministrator->setChecked(f.chkAdministrator);
        m_LoadedUserName = loaded.loadedUserName;
        const bool limited = !loaded.unlimited;
        txtCreditsAvailable->setText(f.txtCreditsAvailable);
        txtCreditsReset->clear();
        txtCreditsUsed->setText(f.txtCreditsUsed);
        m_LoadedCreditLimit = loaded.loadedCreditLimit;
        txtCreditsReset->setEnabled(limited);
        setButtonFace(*txtCreditsReset, !limited);
        cmdResetCredits->setEnabled(limited);
        txtSenderAddress->setText(f.txtSenderAddress);
        chkSenderAddrOverride->setChecked(f.chkSenderAddrOverride);
        if (m_LoadedUserName == QStringLiteral("SYSTEM")) {
            txtName->setEnabled(false);
            setButtonFace(*txtName, true);
            lvwAccountRights->setEnabled(false);
            setButtonFace(*lvwAccountRights, true);
            chkLoginDisabled->setEnabled(false);
            chkAdministrator->setEnabled(false);
            for (QLineEdit *edit : {txtCreditsAvailable, txtCreditsReset, txtCreditsUsed, txtSenderAddress})
                setButtonFace(*edit, true);
            fraCredits->setEnabled(false);
            chkSenderAddrOverride->setEnabled(false);
            fraSenderAddress->setEnabled(false);
        }
        Mark_Account(ConfigSql::requiredId(m_userId));
    }
    m_loadComplete = true;
}

void frmUser::LoadAccountRights()
{
    lvwAccountRights->clear();
    lvwAccountRights->setColumnCount(1);
    lvwAccountRights->setHeaderLabels({QStringLiteral("Available Accounts")});
    ConfigSql::requireObject(m_repository.get(), "ConsoleData");
    const QSignalBlocker quiet(lvwAccountRights);
    for (const GrantLists::Item &account : m_repository->accounts())
        addCheckItem(*lvwAccountRights, account.key, {account.text});
}

void frmUser::Mark_Account(qint32 userId)
{
    try {
        const QSignalBlocker quiet(lvwAccountRights);
        checkItems(*lvwAccountRights, m_repository->accountMarks(userId));
    } catch (...) {
        logTrapped(QStringLiteral("Error while marking Connections mapped to user"), false);
        throw;
    }
}

void frmUser::lvwAccountRights_ItemCheck(QTreeWidgetItem *item)
{
    lvwAccountRights->setCurrentItem(item);
}

UserForm frmUser::readForm() const
{
    UserForm f;
    f.txtName = txtName->text();
    f.txtFullName = txtFullName->text();
    f.txtPassword = txtPassword->text();
    f.txtConfirmPassword = txtConfirmPassword->text();
    f.txtCreditsAvailable = txtCreditsAvailable->text();
    f.txtCreditsUsed = txtCreditsUsed->text();
    f.txtCreditsReset = txtCreditsReset->text();
    f.txtSenderAddress = txtSenderAddress->text();
    f.chkSenderAddrOverride = chkSenderAddrOverride->isChecked();
    f.chkAdministrator = chkAdministrator->isChecked();
    f.chkLoginDisabled = chkLoginDisabled->isChecked();
    f.grantedAccounts = checkedIds(*lvwAccountRights);
    return f;
}

void frmUser::cmdOK_Click()
{
    trapped(
        QStringLiteral("Error occured while saving user data"),
        [this] {
            if (refuseIncompleteLoad(m_loadComplete && m_repository))
                return;
            const UserForm form = readForm();
            const UserValidator validator(
                m_userId, m_LoadedUserName,
                {[this](const QString &name, std::optional<qint32> except) {
                     return m_repository->nameInUse(name, except);
                 },
                 [](const QString &q) { return ask(q); }});
            const ValidationResult checked = validator.ValidateUserData(form);
            if (!checked.ok) {
                showResult(*this, checked);
                return;
            }
            m_repository->save(form, m_userId, validator.keepsPassword(form));
            refreshConsole(m_console, isNewUser());
            accept();
        },
        true);
}

void frmUser::cmdResetCredits_Click()
{
    trapped(QStringLiteral("Error occurred while resetting credits.Sub:cmdResetCredits_Click()"), [this] {
        if (m_userId.isEmpty())
            return;
        const ValidationResult checked = UserValidator::checkReset(txtCreditsReset->text(), m_LoadedCreditLimit);
        if (!checked.ok) {
            showResult(*this, checked);
            return;
        }
        if (!ask(QStringLiteral("Are you sure to reset credits for the user?")))
            return;
        ConfigSql::requireObject(m_repository.get(), "cmdResetCredits");
        m_repository->resetCredits(TextReaders::valLeading(txtCreditsReset->text()), ConfigSql::requiredId(m_userId));
        txtCreditsUsed->setText(txtCreditsReset->text());
    });
}
