#include "server/config/frmMessageProcessor.h"

#include "server/config/ConfigSql.h"
#include "server/console/DrawingLock.h"
#include "server/console/WaitCursor.h"
#include "server/editing/EditorSupport.h"
#include "server/editing/NumericBoxFilter.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EditorSupport;

namespace {

constexpr int ListHeight = 3600;

// Sorts the rules' priorities by number, every other column by text.
class ActiveItem : public QTreeWidgetItem
{
public:
    ActiveItem(QTreeWidget *view, const QStringList &texts, bool numericSecond)
        : QTreeWidgetItem(view, texts), m_numericSecond(numericSecond)
    {
    }
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (m_numericSecond && column == 1)
            return text(1).toLongLong() < other.text(1).toLongLong();
        return QTreeWidgetItem::operator<(other);
    }

private:
    bool m_numericSecond;
};

struct Columns {
    QStringList names;
    QList<double> fractions;
};

Columns columnsOf(const QString &key)
{
    if (key == QStringLiteral("US"))
        return {{QStringLiteral("Name"), QStringLiteral("Full name"), QStringLiteral("Administrator"), QStringLiteral("Login")},
                {0.2, 0.4, 0.22, 0.15}};
    if (key == QStringLiteral("SV"))
        return {{QStringLiteral("Service Name"), QStringLiteral("ProgId"), QStringLiteral("Status")}, {0.4, 0.3, 0.2}};
    if (key == QStringLiteral("RU"))
        return {{QStringLiteral("Rule Name"), QStringLiteral("Priority"), QStringLiteral("Active")}, {0.55, 0.2, 0.2}};
    return {{QStringLiteral("Connection Name"), QStringLiteral("Type"), QStringLiteral("Status")}, {0.45, 0.25, 0.25}};
}

} // namespace

frmMessageProcessor::frmMessageProcessor(ConsoleRefresh &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessageProcessor"));
    setWindowTitle(QStringLiteral("Incoming Message Processor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *main = new QVBoxLayout(this);
    auto *interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("Check for new messages every "), this));
    txtDBPollInterval = lineEdit(this, "txtDBPollInterval", 4);
    txtDBPollInterval->setText(QStringLiteral("5"));
    txtDBPollInterval->setAlignment(Qt::AlignRight);
    txtDBPollInterval->setFixedWidth(50);
    NumericBoxFilter::install(*txtDBPollInterval, true);
    interval->addWidget(txtDBPollInterval);
    updDBPollInterval = upDown(*txtDBPollInterval, 1, 9999, QStringLiteral("updDBPollInterval"));
    interval->addWidget(updDBPollInterval);
    interval->addWidget(new QLabel(QStringLiteral("Second (s)"), this));
    cmdApply = button(this, "cmdApply", QStringLiteral("&Apply"));
    interval->addWidget(cmdApply);
    interval->addStretch();
    main->addLayout(interval);

    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Current Service Status"), this));
    lblServiceStatus = new QLabel(QStringLiteral("Stopped"), this);
    lblServiceStatus->setObjectName(QStringLiteral("lblServiceStatus"));
    QFont bold = lblServiceStatus->font();
    bold.setBold(true);
    lblServiceStatus->setFont(bold);
    status->addWidget(lblServiceStatus);
    status->addStretch();
    main->addLayout(status);

    main->addWidget(new QLabel(QStringLiteral("List of Active Server Components loaded when the Service was started"), this));
    auto *lists = new QHBoxLayout;
    tvwActiveComponents = new QTreeWidget(this);
    tvwActiveComponents->setObjectName(QStringLiteral("tvwActiveComponents"));
    tvwActiveComponents->setHeaderHidden(true);
    tvwActiveComponents->setRootIsDecorated(false);
    tvwActiveComponents->setFixedSize(170, twips(ListHeight));
    lists->addWidget(tvwActiveComponents, 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    lvwActiveComponents = new QTreeWidget(this);
    lvwActiveComponents->setObjectName(QStringLiteral("lvwActiveComponents"));
    lvwActiveComponents->setRootIsDecorated(false);
    lvwActiveComponents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwActiveComponents->header()->setSectionsClickable(true);
    lvwActiveComponents->setFixedSize(460, twips(ListHeight));
    right->addWidget(lvwActiveComponents);
    rtfServiceCommand = new QTextEdit(this);
    rtfServiceCommand->setObjectName(QStringLiteral("rtfServiceCommand"));
    rtfServiceCommand->setReadOnly(true);
    rtfServiceCommand->setFixedSize(460, twips(ListHeight) - twips(ListHeight / 2 + 75) - 6);
    rtfServiceCommand->hide();
    right->addWidget(rtfServiceCommand);
    right->addStretch();
    lists->addLayout(right);
    main->addLayout(lists);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("&Refresh"));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    buttons->addWidget(cmdRefresh);
    buttons->addWidget(cmdClose);
    main->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(txtDBPollInterval, &QLineEdit::textChanged, cmdApply, [this] { cmdApply->setEnabled(true); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { Refresh_Status(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvwActiveComponents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { LoadList(node->data(0, Qt::UserRole).toString()); });
    connect(lvwActiveComponents->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { lvwActiveComponents_ColumnClick(column); });
}

void frmMessageProcessor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!std::exchange(m_loaded, true))
        Form_Load();
}

int frmMessageProcessor::processorStatus() const
{
    const std::shared_ptr<ComponentObject> processor = RunningComponents::instance().MessageProcessor();
    return processor ? RunningComponents::status(*processor) : 0;
}

void frmMessageProcessor::Form_Load()
{
    trapped(QStringLiteral("Error while loading Message Processor UI. Sub: FormLoad()"), [this] {
        auto connection = ConfigSql::open(RuntimeState::instance().ServerDBString);
        if (const std::optional<QString> seconds = ProcessorWindowModel::receiveInterval(*connection))
            txtDBPollInterval->setText(*seconds);
        LoadActiveComponents();
        const int status = processorStatus();
        lblServiceStatus->setText(ProcessorWindowModel::statusText(status));
        if (status == 1) {
            txtDBPollInterval->setEnabled(false);
            setButtonFace(*txtDBPollInterval, true);
            updDBPollInterval->setEnabled(false);
        }
    });
    cmdApply->setEnabled(false);
}

void frmMessageProcessor::LoadActiveComponents()
{
    try {
        const std::shared_ptr<ComponentObject> processor = RunningComponents::instance().MessageProcessor();
        m_active = ProcessorWindowModel::parse(processor ? processor->call("GetData").toString() : QString());
    } catch (...) {
        m_active = {};
    }
    tvwActiveComponents->clear();
    const QList<QPair<QString, QString>> nodes{{QStringLiteral("AC"), QStringLiteral("Connections")},
                                               {QStringLiteral("US"), QStringLiteral("Users")},
                                               {QStringLiteral("SV"), QStringLiteral("Keyword Processors")},
                                               {QStringLiteral("RU"), QStringLiteral("Rules")}};
    for (const auto &[key, text] : nodes) {
        auto *node = new QTreeWidgetItem(tvwActiveComponents, {text});
        node->setData(0, Qt::UserRole, key);
    }
    tvwActiveComponents->setCurrentItem(tvwActiveComponents->topLevelItem(0));
    LoadList(QStringLiteral("AC"));
}

void frmMessageProcessor::LoadList(const QString &key)
{
    try {
        const WaitCursor hourglass;
        const DrawingLock lock(this);
        lvwActiveComponents->clear();
        rtfServiceCommand->hide();
        lvwActiveComponents->setFixedHeight(twips(ListHeight));
        const Columns columns = columnsOf(key);
        lvwActiveComponents->setColumnCount(int(columns.names.size()));
        lvwActiveComponents->setHeaderLabels(columns.names);
        for (int i = 0; i < columns.fractions.size(); ++i)
            lvwActiveComponents->setColumnWidth(i, int(lvwActiveComponents->width() * columns.fractions.at(i)));
        const bool services = key == QStringLiteral("SV");
        if (services) {
            lvwActiveComponents->setFixedHeight(twips(ListHeight / 2 + 75));
            rtfServiceCommand->show();
        }
        const QList<qint32> &ids = key == QStringLiteral("US")   ? m_active.users
                                   : key == QStringLiteral("SV") ? m_active.services
                                   : key == QStringLiteral("RU") ? m_active.rules
                                                                 : m_active.accounts;
        if (ids.isEmpty())
            return;
        auto connection = ConfigSql::open(RuntimeState::instance().ServerDBString);
        if (services)
            rtfServiceCommand->clear();
        const bool rules = key == QStringLiteral("RU");
        for (const ProcessorWindowModel::Row &row : ProcessorWindowModel::rows(*connection, key, ids)) {
            auto *item = new ActiveItem(lvwActiveComponents, row.texts, rules);
            item->setData(0, Qt::UserRole, row.key);
            if (row.bold) {
                QFont font = item->font(0);
                font.setBold(true);
                item->setFont(0, font);
            }
        }
        if (services)
            rtfServiceCommand->setPlainText(ProcessorWindowModel::describeServices(*connection, ids));
        m_sortColumn = rules ? 1 : 0;
        m_descending = false;
        lvwActiveComponents->sortItems(m_sortColumn, Qt::AscendingOrder);
        lvwActiveComponents->header()->setSortIndicatorShown(true);
        lvwActiveComponents->header()->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
        if (lvwActiveComponents->topLevelItemCount() > 0)
            lvwActiveComponents->setCurrentItem(lvwActiveComponents->topLevelItem(0));
    } catch (...) {
        logTrapped(QStringLiteral("Error while loading list of Active Server Components, NodeType: ") + key
                       + QStringLiteral(" Sub: LoadList"),
                   false);
    }
}

void frmMessageProcessor::Refresh_Status()
{
    try {
        lblServiceStatus->setText(ProcessorWindowModel::statusText(processorStatus()));
    } catch (...) {
        lblServiceStatus->setText(QStringLiteral("Error"));
        logTrapped(QStringLiteral("Error while refreshing Message Processor Status. Sub : Refresh_Status()"), false);
    }
}

void frmMessageProcessor::cmdApply_Click()
{
    trapped(QStringLiteral("Error while updating Message Processor Interval. Sub: cmdApply_Click()"), [this] {
        if (const std::optional<int> seconds = ProcessorWindowModel::interval(txtDBPollInterval->text())) {
            auto connection = ConfigSql::open(RuntimeState::instance().ServerDBString);
            ProcessorWindowModel::setReceiveInterval(*connection, *seconds);
        }
        cmdApply->setEnabled(false);
    });
}

void frmMessageProcessor::lvwActiveComponents_ColumnClick(int column)
{
    m_sortColumn = column;
    m_descending = !m_descending;
    const Qt::SortOrder order = m_descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    lvwActiveComponents->sortItems(column, order);
    lvwActiveComponents->header()->setSortIndicator(column, order);
}
