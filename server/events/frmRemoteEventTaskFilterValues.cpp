#include "server/events/frmRemoteEventTaskFilterValues.h"

#include "server/events/ErpSession.h"
#include "server/events/EventsWindowSupport.h"
#include "server/events/FilterCondition.h"
#include "server/events/MultipleValuePick.h"
#include "server/runtime/RuntimeState.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace EventsWindowSupport;

namespace {
const QString Module = QStringLiteral("frmRemoteEventTaskFilterValues");
constexpr int SelectColumn = 0;
constexpr int ValueColumn = 1; // the lookup's first column: the value stored
} // namespace

frmRemoteEventTaskFilterValues::frmRemoteEventTaskFilterValues(MultipleValueRows &values, QWidget *parent)
    : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("frmRemoteEventTaskFilterValues"));
    setWindowTitle(QStringLiteral("Select Values"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(twips(9090), twips(5085));

    auto *frame = new QGroupBox(QStringLiteral("Available Event Variables"), this);
    vsfEventVarLookup = new QTableWidget(frame);
    vsfEventVarLookup->setObjectName(QStringLiteral("vsfEventVarLookup"));
    vsfEventVarLookup->verticalHeader()->hide();
    vsfEventVarLookup->horizontalHeader()->setStretchLastSection(true);
    vsfEventVarLookup->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsfEventVarLookup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(vsfEventVarLookup);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(okCancel(*this, cmdOK, cmdCancel));

    connect(cmdOK, &QPushButton::clicked, this,
            [this] { trapped(subText(QStringLiteral("cmdOK_Click"), Module), [this] { cmdOK_Click(); }); });
}

void frmRemoteEventTaskFilterValues::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    trapped(subText(QStringLiteral("Form_Load"), Module),
            [this] { trapped(subText(QStringLiteral("LoadLookup"), Module), [this] { LoadLookup(); }); });
}

void frmRemoteEventTaskFilterValues::LoadLookup()
{
    vsfEventVarLookup->clear();
    vsfEventVarLookup->setRowCount(0);
    vsfEventVarLookup->setColumnCount(1);
    vsfEventVarLookup->setHorizontalHeaderItem(SelectColumn, new QTableWidgetItem(QStringLiteral("SELECT")));
    const RuntimeState &state = RuntimeState::instance();
    // The lookup query is the event variable's own, as the ERP defines it.
    fillGrid(*vsfEventVarLookup, ErpSession(state.ServerDBString, state.ServerDBType).queryText(m_lookupSql),
             ValueColumn);
    const QList<bool> ticks =
        MultipleValuePick::ticks(lookupValues(), m_values.forSeq(FilterCondition::seqNumber(m_seq)));
    for (int row = 0; row < vsfEventVarLookup->rowCount(); ++row) {
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(ticks.value(row) ? Qt::Checked : Qt::Unchecked);
        vsfEventVarLookup->setItem(row, SelectColumn, check);
    }
    vsfEventVarLookup->resizeColumnsToContents();
    if (vsfEventVarLookup->rowCount() > 0)
        vsfEventVarLookup->setCurrentCell(0, SelectColumn);
}

QStringList frmRemoteEventTaskFilterValues::lookupValues() const
{
    QStringList values;
    for (int row = 0; row < vsfEventVarLookup->rowCount(); ++row) {
        const QTableWidgetItem *item = vsfEventVarLookup->item(row, ValueColumn);
        values << (item ? item->text() : QString());
    }
    return values;
}

void frmRemoteEventTaskFilterValues::cmdOK_Click()
{
    QList<bool> ticked;
    for (int row = 0; row < vsfEventVarLookup->rowCount(); ++row) {
        const QTableWidgetItem *check = vsfEventVarLookup->item(row, SelectColumn);
        ticked << (check && check->checkState() == Qt::Checked);
    }
    MultipleValuePick::apply(m_values, m_filterCode, FilterCondition::seqNumber(m_seq), m_variable, lookupValues(),
                             ticked);
    accept();
}
