#include "server/compose/frmPurgeDeleted.h"

#include "platform/sink/MessageSink.h"
#include "server/compose/CleanupTransaction.h"
#include "server/compose/MessageColumns.h"
#include "server/compose/MessageGrid.h"
#include "server/compose/PurgeKinds.h"
#include "server/compose/PurgePlan.h"
#include "server/console/IBaseData.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/Service.h"
#include "widgets/ColumnFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int TwipsPerPixel = 15;
constexpr int ListWidth = 3600 / TwipsPerPixel;

QString showErrorText()
{
    return QStringLiteral("Error occured while showing deleted data");
}

void keepPlaceWhenHidden(QWidget &widget)
{
    QSizePolicy policy = widget.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget.setSizePolicy(policy);
}

QLabel *countLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(9.75);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

qint32 currentId()
{
    bool ok = false;
    const qint32 id = RuntimeState::instance().CurrentNodeID.toInt(&ok);
    if (!ok)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("frmPurgeDeleted"));
    return id;
}

} // namespace

frmPurgeDeleted::frmPurgeDeleted(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPurgeDeleted"));
    setWindowTitle(QStringLiteral("Database Cleanup - Deleted Data"));
    setFixedSize(13320 / TwipsPerPixel, 8160 / TwipsPerPixel);
    buildWindow();

    layOutIncoming();
    layOutOutgoing();
    lblOutgoingCount->clear();
    lblIncomingCount->clear();
    OptPurgeWhat->button(0)->setChecked(true);
    OptPurgeWhat_Click(0);
}

frmPurgeDeleted::~frmPurgeDeleted() = default;

void frmPurgeDeleted::buildWindow()
{
    Frame1 = new QGroupBox(QStringLiteral("Select what to Purge"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    OptPurgeWhat = new QButtonGroup(this);
    OptPurgeWhat->setObjectName(QStringLiteral("OptPurgeWhat"));
    auto *frameLayout = new QGridLayout(Frame1);
    int id = 0;
    for (const char *caption : {"Users", "Accounts", "Services", "Rules"}) {
        auto *option = new QRadioButton(QString::fromLatin1(caption), Frame1);
        option->setObjectName(QStringLiteral("OptPurgeWhat_%1").arg(id));
        OptPurgeWhat->addButton(option, id);
        frameLayout->addWidget(option, id / 2, id % 2);
        ++id;
    }
    lvwDataToPurge = new QTreeWidget(Frame1);
    lvwDataToPurge->setObjectName(QStringLiteral("lvwDataToPurge"));
    lvwDataToPurge->setRootIsDecorated(false);
    lvwDataToPurge->setFixedWidth(ListWidth);
    lvwDataToPurge->header()->setStretchLastSection(false);
    lvwDataToPurge->header()->setSectionsClickable(false);
    frameLayout->addWidget(lvwDataToPurge, 2, 0, 1, 2);

    Label2 = new QLabel(QStringLiteral("Outgoing Messages those will be deleted"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblOutgoingCount = countLabel(this, "lblOutgoingCount");
    vsfOutgoing = new QTableView(this);
    vsfOutgoing->setObjectName(QStringLiteral("vsfOutgoing"));
    pbrOutgoing = new QProgressBar(this);
    pbrOutgoing->setObjectName(QStringLiteral("pbrOutgoing"));
    keepPlaceWhenHidden(*pbrOutgoing);
    Label3 = new QLabel(QStringLiteral("Incoming Messages those will be deleted"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lblIncomingCount = countLabel(this, "lblIncomingCount");
    vsfIncoming = new QTableView(this);
    vsfIncoming->setObjectName(QStringLiteral("vsfIncoming"));
    pgrDataFetch = new QProgressBar(this);
    pgrDataFetch->setObjectName(QStringLiteral("pgrDataFetch"));
    keepPlaceWhenHidden(*pgrDataFetch);
    lblDataFetch = new QLabel(QStringLiteral("Loading..."), this);
    lblDataFetch->setObjectName(QStringLiteral("lblDataFetch"));
    keepPlaceWhenHidden(*lblDataFetch);
    lblDataFetch->hide();
    cmdShowData = button(this, "cmdShowData", QStringLiteral("Show &Messages"));
    cmdDelete = button(this, "cmdDelete", PurgeKinds::at(0)->caption);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Close"));

    auto *grids = new QGridLayout;
    grids->addWidget(Label2, 0, 0);
    grids->addWidget(lblOutgoingCount, 0, 1);
    grids->addWidget(vsfOutgoing, 1, 0, 1, 2);
    grids->addWidget(pbrOutgoing, 2, 0, 1, 2);
    grids->addWidget(Label3, 3, 0);
    grids->addWidget(lblIncomingCount, 3, 1);
    grids->addWidget(vsfIncoming, 4, 0, 1, 2);
    grids->addWidget(pgrDataFetch, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblDataFetch);
    buttons->addStretch();
    buttons->addWidget(cmdShowData);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdCancel);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Frame1, 0, 0);
    layout->addLayout(grids, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    m_outgoing = std::make_unique<MessageGrid>(*vsfOutgoing, *pbrOutgoing);
    m_incoming = std::make_unique<MessageGrid>(*vsfIncoming, *pgrDataFetch);
    connect(m_outgoing.get(), &MessageGrid::completed, this, [this] { previewComplete(*m_outgoing, *pbrOutgoing); });
    connect(m_incoming.get(), &MessageGrid::completed, this, [this] { previewComplete(*m_incoming, *pgrDataFetch); });
    connect(m_outgoing.get(), &MessageGrid::failed, this, [this](const ErrorRecord &e) { previewFailed(*pbrOutgoing, e); });
    connect(m_incoming.get(), &MessageGrid::failed, this, [this](const ErrorRecord &e) { previewFailed(*pgrDataFetch, e); });
    connect(vsfOutgoing->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmPurgeDeleted::outgoingHeaderClicked);
    connect(vsfIncoming->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmPurgeDeleted::incomingHeaderClicked);

    connect(OptPurgeWhat, &QButtonGroup::idClicked, this, &frmPurgeDeleted::OptPurgeWhat_Click);
    connect(cmdShowData, &QPushButton::clicked, this, &frmPurgeDeleted::cmdShowData_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmPurgeDeleted::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPurgeDeleted::waitForPreviews()
{
    m_outgoing->waitForListing();
    m_incoming->waitForListing();
}

void frmPurgeDeleted::layOutOutgoing()
{
    m_outgoing->layOut(MessageColumns::purge(false));
}

void frmPurgeDeleted::layOutIncoming()
{
    m_incoming->layOut(MessageColumns::purge(true));
}

void frmPurgeDeleted::setGridState(QTableView &grid, bool enabled)
{
    grid.setEnabled(enabled);
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
    grid.setPalette(palette);
}

void frmPurgeDeleted::OptPurgeWhat_Click(int index)
{
    try {
        m_outgoing->reset();
        m_incoming->reset();
        const PurgeKinds::Kind *kind = PurgeKinds::at(index);
        if (!kind)
            return;
        lblOutgoingCount->clear();
        lblIncomingCount->clear();
        cmdDelete->setText(kind->caption);
        ListDeleted(index);
        setGridState(*vsfOutgoing, kind->outgoingGrid);
        setGridState(*vsfIncoming, kind->incomingGrid);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while listing deleted data"));
    }
}

void frmPurgeDeleted::ListDeleted(int index)
{
    const PurgeKinds::Kind *kind = PurgeKinds::at(index);
    lvwDataToPurge->clear();
    lvwDataToPurge->setColumnCount(int(kind->headers.size()));
    QStringList captions;
    for (const PurgeKinds::Header &header : kind->headers)
        captions << header.caption;
    lvwDataToPurge->setHeaderLabels(captions);
    for (int i = 0; i < kind->headers.size(); ++i) {
        const double share = kind->headers.at(i).share;
        lvwDataToPurge->setColumnWidth(i, share > 0 ? int(ListWidth * share) : ListWidth - 100 / TwipsPerPixel);
    }
    lvwDataToPurge->header()->setSortIndicatorShown(false);

    const std::shared_ptr<IBaseData> data = RuntimeState::instance().BaseData;
    std::optional<DbResultSet> rows = data ? (data.get()->*kind->list)() : std::nullopt;
    if (!rows)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("frmPurgeDeleted"));
    const bool connections = kind->code == QLatin1String("AC");
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        QStringList texts{rows->text(QStringLiteral("NAME"))};
        if (connections)
            texts << PurgeKinds::connectionTypeText(rows->text(QStringLiteral("TYPE")));
        auto *item = new QTreeWidgetItem(lvwDataToPurge, texts);
        item->setData(0, KeyRole, kind->code + rows->text(QStringLiteral("ID")));
    }
    lvwDataToPurge->sortItems(0, Qt::AscendingOrder);
    ColumnFit::widen(*lvwDataToPurge, *lvwDataToPurge->header());
    lvwDataToPurge->header()->setSortIndicator(0, Qt::AscendingOrder);
    lvwDataToPurge->header()->setSortIndicatorShown(true);
    if (lvwDataToPurge->topLevelItemCount() > 0)
        lvwDataToPurge->setCurrentItem(lvwDataToPurge->topLevelItem(0));
}

QString frmPurgeDeleted::selectedKey() const
{
    const QList<QTreeWidgetItem *> selected = lvwDataToPurge->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, KeyRole).toString();
}

void frmPurgeDeleted::cmdShowData_Click()
{
    try {
        const QString key = selectedKey();
        if (key.isEmpty())
            return;
        const QString kind = key.left(2);
        if (kind == QLatin1String("US") || kind == QLatin1String("AC")) {
            ServerLookups::SplitNodeKey(key);
            const qint32 id = currentId();
            ShowOutgoingMessages(kind, id);
            ShowIncomingMessages(kind, id);
        } else if (kind == QLatin1String("SV")) {
            ServerLookups::SplitNodeKey(key);
            ShowOutgoingMessages(kind, currentId());
        } else if (kind == QLatin1String("RU")) {
            ServerLookups::SplitNodeKey(key); // both grids are set aside for rules
        }
    } catch (...) {
        Service::LogErrorDetails(showErrorText());
    }
}

void frmPurgeDeleted::ShowOutgoingMessages(const QString &kind, qint32 id)
{
    showPreview(PurgeKinds::Direction::Outgoing, kind, id);
}

void frmPurgeDeleted::ShowIncomingMessages(const QString &kind, qint32 id)
{
    showPreview(PurgeKinds::Direction::Incoming, kind, id);
}

void frmPurgeDeleted::showPreview(PurgeKinds::Direction direction, const QString &kind, qint32 id)
{
    const bool outgoing = direction == PurgeKinds::Direction::Outgoing;
    MessageGrid &grid = outgoing ? *m_outgoing : *m_incoming;
    QLabel &label = outgoing ? *lblOutgoingCount : *lblIncomingCount;
    grid.reset();
    label.clear();
    if (outgoing && kind == QLatin1String("SV") && PurgeKinds::isOriginCode(id)) {
        // the composer's, rules' or jobs' messages, which are not the processor's
        label.setText(QStringLiteral("No Outgoing Message(s) found"));
        previewComplete(grid, *pbrOutgoing);
        return;
    }
    const PurgeKinds::Preview preview = PurgeKinds::previewSql(kind, direction, RuntimeState::instance().ServerDBType);
    const QVariantList values = preview.bindsId ? QVariantList{id} : QVariantList{};
    const qint64 count = MessageGrid::count(preview.count, values);
    if (count < 1) {
        label.setText(outgoing ? QStringLiteral("No Outgoing Message(s) found") : QStringLiteral("No Incoming Message(s) found"));
    } else {
        grid.showBar(count);
        lblDataFetch->show();
        label.setText(QString::number(count)
                      + (outgoing ? QStringLiteral(" Outgoing Message(s) found") : QStringLiteral(" Incoming Message(s) found")));
    }
    if (outgoing)
        layOutOutgoing();
    else
        layOutIncoming();
    grid.list(preview.select, values, std::max<qint64>(count, 0));
}

void frmPurgeDeleted::previewComplete(MessageGrid &grid, QProgressBar &bar)
{
    try {
        bar.hide();
        if (&grid == m_outgoing.get())
            layOutOutgoing();
        else
            layOutIncoming();
        grid.fitToContent();
        m_sort = grid.sortById();
        // the first preview to end hides the shared label
        lblDataFetch->hide();
    } catch (...) {
        Service::LogErrorDetails(showErrorText());
    }
}

void frmPurgeDeleted::previewFailed(QProgressBar &bar, const ErrorRecord &error)
{
    bar.hide();
    if (!m_outgoing->isListing() && !m_incoming->isListing())
        lblDataFetch->hide();
    Service::LogErrorDetails(showErrorText(), false, error);
}

void frmPurgeDeleted::outgoingHeaderClicked(int column)
{
    try {
        m_sort = m_outgoing->headerClicked(m_sort, column);
    } catch (...) {
        Service::LogErrorDetails(showErrorText());
    }
}

void frmPurgeDeleted::incomingHeaderClicked(int column)
{
    try {
        // the grid's own sort: the sorted column again reverses, another starts ascending
        const QHeaderView *header = vsfIncoming->horizontalHeader();
        const bool reverse = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder;
        const qint16 order = reverse ? 2 : 1;
        const QString key = m_incoming->rows().key(column);
        m_incoming->sortBy(key, order);
        m_incoming->showSortMark(key, order);
    } catch (...) {
        Service::LogErrorDetails(showErrorText());
    }
}

void frmPurgeDeleted::cmdDelete_Click()
{
    try {
        const QList<QTreeWidgetItem *> selected = lvwDataToPurge->selectedItems();
        if (selected.isEmpty())
            return;
        const QString key = selected.first()->data(0, KeyRole).toString();
        const QString name = selected.first()->text(0);
        const QString kind = key.left(2);
        QString question;
        if (kind == QLatin1String("US"))
            question = QStringLiteral("Are you sure you want to purge user '") + name + QStringLiteral("' ?");
        else if (kind == QLatin1String("AC"))
            question = QStringLiteral("Are you sure you want to purge Connection '") + name + QStringLiteral("' ?");
        else if (kind == QLatin1String("SV"))
            question = QStringLiteral("Are you sure you want to purge service '") + name + QStringLiteral("' ?");
        else if (kind == QLatin1String("RU"))
            question = QStringLiteral("Are you sure you want to purge rule '") + name + QStringLiteral("' ?");
        else
            return;
        if (Service::ShowServerMessage(question, MessageSink::YesNo) != MessageSink::Yes)
            return;
        ServerLookups::SplitNodeKey(key);
        PurgeItem(kind, currentId());
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while purging deleted data"), true);
    }
}

void frmPurgeDeleted::PurgeItem(const QString &kind, qint32 id)
{
    CleanupTransaction::run(RuntimeState::instance().ServerDBString, PurgePlan::statements(kind, id));
    m_outgoing->clearRows();
    m_incoming->clearRows();
    layOutOutgoing();
    layOutIncoming();
    lblOutgoingCount->clear();
    lblIncomingCount->clear();
    const QString key = kind + QString::number(id);
    for (int i = 0; i < lvwDataToPurge->topLevelItemCount(); ++i) {
        if (lvwDataToPurge->topLevelItem(i)->data(0, KeyRole).toString() == key) {
            delete lvwDataToPurge->takeTopLevelItem(i);
            break;
        }
    }
    lvwDataToPurge->setCurrentItem(nullptr);
    lvwDataToPurge->clearSelection();
}
