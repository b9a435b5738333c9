#include "server/events/frmRemoteEventVars.h"

#include "server/events/EventVariableQuery.h"
#include "server/events/EventsWindowSupport.h"
#include "server/runtime/RuntimeState.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace EventsWindowSupport;

namespace {
const QString Module = QStringLiteral("frmRemoteEventVars");
}

frmRemoteEventVars::frmRemoteEventVars(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRemoteEventVars"));
    setWindowTitle(QStringLiteral("Select Event Variables"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(twips(9090), twips(5085));

    auto *frame = new QGroupBox(QStringLiteral("Available Event Variables"), this);
    vsfEventVars = new QTableWidget(frame);
    vsfEventVars->setObjectName(QStringLiteral("vsfEventVars"));
    vsfEventVars->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsfEventVars->setSelectionMode(QAbstractItemView::SingleSelection);
    vsfEventVars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsfEventVars->verticalHeader()->hide();
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(vsfEventVars);

    txtEventName = new QLineEdit(this);
    txtEventName->setObjectName(QStringLiteral("txtEventName"));
    txtEventName->setMaxLength(50);
    lock(*txtEventName);
    QHBoxLayout *bottom = okCancel(*this, cmdOK, cmdCancel);
    bottom->insertWidget(0, new QLabel(QStringLiteral("Event name"), this));
    bottom->insertWidget(1, txtEventName, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(bottom);

    connect(cmdOK, &QPushButton::clicked, this, [this] { trapped(subText(QStringLiteral("cmdOK_Click"), Module), [this] { cmdOK_Click(); }); });
    connect(vsfEventVars, &QTableWidget::cellDoubleClicked, this, [this] {
        trapped(subText(QStringLiteral("vsfEventVars_DblClick"), Module), [this] { vsfEventVars_DblClick(); });
    });
}

QString frmRemoteEventVars::pick(const QString &eventCode, const QString &placement, QWidget *parent)
{
    frmRemoteEventVars picker(parent);
    picker.setEventCode(eventCode);
    picker.setEventVariableType(placement);
    picker.setSelectedEventVariable(QString());
    picker.exec();
    return picker.SelectedEventVariable();
}

void frmRemoteEventVars::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    trapped(subText(QStringLiteral("Form_Load"), Module), [this] { Form_Load(); });
}

void frmRemoteEventVars::Form_Load()
{
    if (m_eventCode.isEmpty())
        return;
    const RuntimeState &state = RuntimeState::instance();
    txtEventName->setText(EventVariableQuery(state.ServerDBString, state.ServerDBType).eventName(m_eventCode));
    trapped(subText(QStringLiteral("LoadEventVars"), Module), [this] { LoadEventVars(); });
}

void frmRemoteEventVars::LoadEventVars()
{
    vsfEventVars->clear();
    vsfEventVars->setRowCount(0);
    const RuntimeState &state = RuntimeState::instance();
    fillGrid(*vsfEventVars, EventVariableQuery(state.ServerDBString, state.ServerDBType).variables(m_eventCode, m_type));
    // The variables' event code stays hidden; the rest carry their captions.
    const QStringList captions{QString(), QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Type"),
                               QStringLiteral("Max. Length")};
    const int widths[] = {0, 2000, 4000, 1400, 500};
    for (int c = 0; c < vsfEventVars->columnCount() && c < captions.size(); ++c) {
        vsfEventVars->setHorizontalHeaderItem(c, new QTableWidgetItem(captions.at(c)));
        vsfEventVars->setColumnWidth(c, twips(widths[c]));
    }
    vsfEventVars->setColumnHidden(0, true);
    // The description takes what the window has to spare; the rest keep their captions whole.
    if (vsfEventVars->columnCount() == int(captions.size())) {
        vsfEventVars->resizeColumnToContents(4);
        vsfEventVars->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    }
    if (vsfEventVars->rowCount() > 0)
        vsfEventVars->setCurrentCell(0, 1);
}

void frmRemoteEventVars::cmdOK_Click()
{
    const int row = vsfEventVars->currentRow();
    m_selected = row >= 0 && vsfEventVars->item(row, 1) ? vsfEventVars->item(row, 1)->text() : QString();
    accept();
}

void frmRemoteEventVars::vsfEventVars_DblClick()
{
    if (vsfEventVars->currentRow() >= 0)
        cmdOK_Click();
}
