#include "server/config/frmService.h"

#include "platform/com/ComRegistry.h"
#include "server/config/ConfigSql.h"
#include "server/console/ConsoleRefresh.h"
#include "server/console/IBaseData.h"
#include "server/editing/EditorSupport.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EditorSupport;

namespace {

constexpr int Critical = 16;
const QString CrLf = QStringLiteral("\r\n");

frmService::FileChooser &fileChooser()
{
    static frmService::FileChooser chooser;
    return chooser;
}

QString moduleError(const char *sub)
{
    return QStringLiteral("Error occured. Sub: %1, Module: frmService").arg(QLatin1String(sub));
}

QTreeWidget *list(QWidget *parent, const char *name, const QString &column)
{
    auto *view = new QTreeWidget(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHeaderLabels({column});
    return view;
}

} // namespace

void frmService::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

frmService::frmService(ConsoleRefresh &console, QWidget *parent)
    : QDialog(parent), m_console(console), m_plugins(RunningComponents::instance().registry())
{
    setObjectName(QStringLiteral("frmService"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    RuntimeState &s = RuntimeState::instance();
    if (s.BaseData)
        m_repository = std::make_unique<KeywordProcessorRepository>(*s.BaseData, s.ServerDBString);

    auto *main = new QVBoxLayout(this);
    auto *fraInfo = new QGroupBox(QStringLiteral(" Keyword Processor Information "), this);
    auto *info = new QGridLayout(fraInfo);
    txtServiceName = lineEdit(fraInfo, "txtServiceName", 50);
    info->addWidget(new QLabel(QStringLiteral("Name"), fraInfo), 0, 0);
    info->addWidget(txtServiceName, 0, 1);
    txtLocation = lineEdit(fraInfo, "txtLocation");
    cmdBrowse = button(fraInfo, "cmdBrowse", QStringLiteral("&Browse..."));
    info->addWidget(new QLabel(QStringLiteral("Path to DLL"), fraInfo), 1, 0);
    info->addWidget(txtLocation, 1, 1);
    info->addWidget(cmdBrowse, 1, 2);
    txtProgId = lineEdit(fraInfo, "txtProgId", 50);
    cmdRegister = button(fraInfo, "cmdRegister", QStringLiteral("&Register"));
    cmdUnregister = button(fraInfo, "cmdUnregister", QStringLiteral("&Unregister"));
    info->addWidget(new QLabel(QStringLiteral("ProgID"), fraInfo), 2, 0);
    info->addWidget(txtProgId, 2, 1);
    auto *registration = new QHBoxLayout;
    registration->addWidget(cmdRegister);
    registration->addWidget(cmdUnregister);
    info->addLayout(registration, 2, 2);
    chkActivateLog = checkBox(fraInfo, "chkActivateLog", QStringLiteral("Maintain a log for this processor"));
    chkActivateLog->setChecked(true);
    info->addWidget(chkActivateLog, 3, 1);
    main->addWidget(fraInfo);

    auto *fraKeywords = new QGroupBox(QStringLiteral(" Keywords "), this);
    auto *keywords = new QGridLayout(fraKeywords);
    keywords->addWidget(new QLabel(QStringLiteral("Keywords (Maximum 5)"), fraKeywords), 0, 0);
    txtCommand = lineEdit(fraKeywords, "txtCommand", 50);
    keywords->addWidget(txtCommand, 1, 0);
    cmdAddCommand = button(fraKeywords, "cmdAddCommand", QStringLiteral("&Add"));
    cmdRemove = button(fraKeywords, "cmdRemove", QStringLiteral("Re&move"));
    auto *keywordButtons = new QHBoxLayout;
    keywordButtons->addWidget(cmdAddCommand);
    keywordButtons->addWidget(cmdRemove);
    keywords->addLayout(keywordButtons, 2, 0);
    lvwCommands = list(fraKeywords, "lvwCommands", QStringLiteral("Keywords"));
    keywords->addWidget(lvwCommands, 3, 0);
    keywords->addWidget(new QLabel(QStringLiteral("Accept keywords on these connections"), fraKeywords), 0, 1);
    lvwInAccount = list(fraKeywords, "lvwInAccount", QStringLiteral("Available Connections"));
    keywords->addWidget(lvwInAccount, 1, 1, 3, 1);
    keywords->addWidget(new QLabel(QStringLiteral("Send messages using this connection"), fraKeywords), 0, 2);
    lvwOutAccount = list(fraKeywords, "lvwOutAccount", QStringLiteral("Available Connections"));
    keywords->addWidget(lvwOutAccount, 1, 2, 3, 1);
    keywords->setColumnStretch(0, 2);
    keywords->setColumnStretch(1, 3);
    keywords->setColumnStretch(2, 3);
    main->addWidget(fraKeywords);

    auto *bottom = new QHBoxLayout;
    chkDisabled = checkBox(this, "chkDisabled", QStringLiteral("Disabled"));
    bottom->addWidget(chkDisabled);
    bottom->addStretch();
    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    main->addLayout(bottom);
    resize(700, 460);

    connect(cmdAddCommand, &QPushButton::clicked, this, [this] { cmdAddCommand_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdRegister, &QPushButton::clicked, this, [this] { cmdRegister_Click(); });
    connect(cmdUnregister, &QPushButton::clicked, this, [this] { cmdUnregister_Click(); });
    connect(lvwOutAccount, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { lvwOutAccount_ItemCheck(item); });
}

frmService::~frmService() = default;

void frmService::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!std::exchange(m_loaded, true))
        Form_Load();
}

// Esc presses Cancel, with its questions; the close box only closes.
void frmService::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmService::Form_Load()
{
    m_LoadedName.clear();
    setWindowTitle(isNew() ? QStringLiteral("New Keyword Processor") : QStringLiteral("Modify keyword Processor"));
    lvwCommands->setColumnWidth(0, int(lvwCommands->viewport()->width() * 0.95));
    m_loadComplete = isNew();
    trapped(moduleError("populate_data"), [this] { populate_data(); });
}

void frmService::populate_data()
{
    LoadAccounts();
    if (isNew()) {
        LockRegisteredFields(false);
        m_loadComplete = true;
        return;
    }
    ConfigSql::requireObject(m_repository.get(), "ConsoleData");
    const KeywordProcessorRepository::Loaded loaded = m_repository->load(m_serviceId);
    if (!loaded.found)
        throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                             QStringLiteral("populate_data"));
    const KeywordProcessorForm &f = loaded.form;
    txtServiceName->setText(f.txtServiceName);
    m_LoadedType = loaded.LoadedType;
    txtLocation->setText(f.txtLocation);
    txtProgId->setText(f.txtProgId);
    if (f.replyId != 0) {
        const QString key = QStringLiteral("AC%1").arg(f.replyId);
        if (QTreeWidgetItem *item = findItem(*lvwOutAccount, key))
            item->setCheckState(0, Qt::Checked);
        else
            Service::LogLine(QStringLiteral(" SMS_SERVICE %1: the reply connection %2 is not listed.")
                                 .arg(m_serviceId.trimmed(), QString::number(f.replyId)));
    }
    chkDisabled->setChecked(f.chkDisabled);
    chkActivateLog->setChecked(f.chkActivateLog);
    m_LoadedDisabled = loaded.LoadedDisabled;
    m_LoadedName = loaded.LoadedName;
    lvwCommands->clear();
    for (const QString &keyword : f.keywords)
        new QTreeWidgetItem(lvwCommands, {keyword});
    LockRegisteredFields(IsRegistered());
    Mark_Accounts(f.acceptingIds);
    m_loadComplete = true;
}

void frmService::LoadAccounts()
{
    lvwInAccount->clear();
    lvwOutAccount->clear();
    for (QTreeWidget *view : {lvwInAccount, lvwOutAccount})
        view->setColumnWidth(0, qMax(0, view->viewport()->width() - twips(100)));
    try {
        ConfigSql::requireObject(m_repository.get(), "ConsoleData");
        const KeywordProcessorForm::Partition lists = m_repository->accounts();
        const QSignalBlocker quiet(lvwOutAccount);
        const auto fill = [](QTreeWidget *view, const QList<KeywordProcessorForm::Item> &items) {
            for (const KeywordProcessorForm::Item &account : items)
                addCheckItem(*view, account.key, {account.text});
        };
        fill(lvwInAccount, lists.accepting);
        fill(lvwOutAccount, lists.reply);
    } catch (...) {
        logTrapped(moduleError("LoadAccounts"), false);
        throw;
    }
}

void frmService::Mark_Accounts(const QList<qint32> &links)
{
    QStringList keys;
    for (qint32 id : links)
        keys << QStringLiteral("AC%1").arg(id);
    for (const QString &missing : checkItems(*lvwInAccount, keys))
        Service::LogLine(QStringLiteral(" SMS_SERVICE %1: the accepting connection %2 is not listed.")
                             .arg(m_serviceId.trimmed(), missing.mid(2)));
}

void frmService::lvwOutAccount_ItemCheck(QTreeWidgetItem *item)
{
    trapped(moduleError("lvwOutAccount_ItemCheck"), [&] {
        if (item->checkState(0) != Qt::Checked)
            return;
        const QSignalBlocker quiet(lvwOutAccount);
        for (int i = 0; i < lvwOutAccount->topLevelItemCount(); ++i)
            lvwOutAccount->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        item->setCheckState(0, Qt::Checked);
        lvwOutAccount->setCurrentItem(item);
    });
}

void frmService::LockRegisteredFields(bool registered)
{
    cmdRegister->setEnabled(!registered);
    cmdUnregister->setEnabled(registered);
    cmdBrowse->setEnabled(!registered);
    for (QLineEdit *edit : {txtServiceName, txtLocation, txtProgId}) {
        edit->setReadOnly(registered);
        setButtonFace(*edit, registered);
    }
}

bool frmService::IsRegistered() const
{
    return m_plugins.IsRegistered(txtProgId->text());
}

KeywordProcessorForm frmService::readForm() const
{
    KeywordProcessorForm f;
    f.txtServiceName = txtServiceName->text();
    f.txtLocation = txtLocation->text();
    f.txtProgId = txtProgId->text();
    f.chkActivateLog = chkActivateLog->isChecked();
    f.chkDisabled = chkDisabled->isChecked();
    for (int i = 0; i < lvwCommands->topLevelItemCount(); ++i)
        f.keywords << lvwCommands->topLevelItem(i)->text(0);
    f.acceptingIds = checkedIds(*lvwInAccount);
    const QList<qint32> reply = checkedIds(*lvwOutAccount);
    f.replyId = reply.isEmpty() ? 0 : reply.first();
    return f;
}

void frmService::cmdAddCommand_Click()
{
    trapped(moduleError("cmdAddCommand_Click"), [this] {
        QStringList listed;
        for (int i = 0; i < lvwCommands->topLevelItemCount(); ++i)
            listed << lvwCommands->topLevelItem(i)->text(0);
        const auto owner = [this](const QString &keyword) -> std::optional<QString> {
            m_OwnerProcessorName.clear();
            std::optional<QString> found;
            trapped(moduleError("CommandDefined"), [&] {
                ConfigSql::requireObject(m_repository.get(), "CommandDefined");
                found = m_repository->CommandDefined(keyword, m_serviceId);
            });
            if (found)
                m_OwnerProcessorName = *found;
            return found;
        };
        QString added;
        const ValidationResult checked = KeywordProcessorForm::checkKeyword(txtCommand->text(), listed, owner, &added);
        if (!checked.ok) {
            showResult(*this, checked);
            return;
        }
        new QTreeWidgetItem(lvwCommands, {added});
        txtCommand->clear();
        txtCommand->setFocus();
    });
}

void frmService::cmdRemove_Click()
{
    trapped(moduleError("cmdRemove_Click"), [this] {
        if (QTreeWidgetItem *item = lvwCommands->currentItem(); item && item->isSelected())
            delete item;
    });
}

QString frmService::unregisteredQuestion()
{
    return QStringLiteral("This keyword processor is not registered. Please note that the ")
        + QStringLiteral("system will automatically disable the keyword processor once the ")
        + QStringLiteral("data is saved. Only registered keyword processors can remain active ")
        + QStringLiteral("in the system. Do you want to proceed?");
}

void frmService::cmdOK_Click()
{
    trapped(moduleError("cmdAddOK_Click"), [this] {
        if (refuseIncompleteLoad(m_loadComplete && m_repository))
            return;
        const KeywordProcessorForm form = readForm();
        ValidationResult checked;
        if (!trapped(moduleError("Data_is_Valid"), [&] {
                checked = form.Data_is_Valid(m_LoadedName, {[this](const QString &name) {
                                                  return m_repository->nameInUse(name);
                                              }});
            }))
            return;
        if (!checked.ok) {
            showResult(*this, checked);
            return;
        }
        m_ForceDisable = false;
        if (!IsRegistered()) {
            if (!chkDisabled->isChecked() && !ask(unregisteredQuestion()))
                return;
            m_ForceDisable = true;
        }
        try {
            m_repository->save(form, m_serviceId, m_ForceDisable);
        } catch (const ErrorException &e) {
            Service::ShowServerMessage(QStringLiteral("Error occured while accessing database.") + CrLf + CrLf
                                           + QStringLiteral("Error number ") + QString::number(e.record().number)
                                           + CrLf + CrLf + QStringLiteral("Description  ") + e.record().description,
                                       Critical);
            logTrapped(QStringLiteral("Error occured while accessing database."), false);
            return;
        }
        if (const std::shared_ptr<ComponentObject> processor = RunningComponents::instance().MessageProcessor();
            processor && RunningComponents::status(*processor) == 1)
            RunningComponents::instance().PromptRestartProcessor();
        refreshConsole(m_console, isNew());
        accept();
    });
}

void frmService::cmdCancel_Click()
{
    if (isNew()) {
        reject();
        return;
    }
    bool closes = true;
    const bool done = trapped(
        QStringLiteral("Error occured. Sub: cmdCancel_Click, Module: frmService"),
        [&] {
            if (m_LoadedType != QStringLiteral("I") || m_LoadedDisabled != 0 || IsRegistered())
                return;
            if (!ask(unregisteredQuestion())) {
                closes = false;
                return;
            }
            ConfigSql::requireObject(m_repository.get(), "cmdCancel_Click");
            m_repository->disable(m_serviceId);
        },
        true);
    if (done && closes)
        reject();
}

void frmService::cmdBrowse_Click()
{
    try {
        const QString folder = RunningComponents::instance().registry().pluginFolder();
        const QStringList filters{QStringLiteral("All Files (*)"), QStringLiteral("Component libraries (*.so *.so.*)")};
        QString chosen;
        if (fileChooser()) {
            chosen = fileChooser()(this, folder, filters, filters.at(1));
        } else {
            QString selected = filters.at(1);
            chosen = QFileDialog::getOpenFileName(this, QString(), folder, filters.join(QStringLiteral(";;")), &selected);
        }
        if (chosen.isEmpty())
            return;
        txtLocation->setText(chosen);
        txtLocation->setFocus();
    } catch (...) {
    }
}

void frmService::cmdRegister_Click()
{
    trapped(moduleError("cmdRegister_Click"), [this] {
        m_plugins.registerLibrary(txtLocation->text());
        if (IsRegistered()) {
            LockRegisteredFields(true);
            Service::ShowServerMessage(QStringLiteral("Keyword processor registered successfully."), Information);
        } else {
            Service::ShowServerMessage(QStringLiteral("Keyword processor could not be registered."), Warning);
        }
    });
}

void frmService::cmdUnregister_Click()
{
    trapped(moduleError("cmdUnregister_Click"), [this] {
        m_plugins.unregisterLibrary(txtLocation->text());
        if (IsRegistered()) {
            Service::ShowServerMessage(QStringLiteral("Keyword processor could not be unregistered."), Warning);
        } else {
            LockRegisteredFields(false);
            Service::ShowServerMessage(QStringLiteral("Keyword processor unregistered successfully."), Information);
        }
    });
}
