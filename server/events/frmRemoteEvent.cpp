#include "server/events/frmRemoteEvent.h"

#include "common/ErrorRecord.h"
#include "server/console/IBaseData.h"
#include "server/events/EventsWindowSupport.h"
#include "server/events/ErpSession.h"
#include "server/runtime/RuntimeState.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EventsWindowSupport;

frmRemoteEvent::frmRemoteEvent(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRemoteEvent"));
    setWindowTitle(QStringLiteral("Remote Event"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *frame = new QGroupBox(QStringLiteral(" Event Information "), this);
    auto box = [this](const char *name, int limit) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setMaxLength(limit);
        lock(*line);
        return line;
    };
    txtName = box("txtName", 100);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescription->setFixedHeight(twips(1200));
    lock(*txtDescription);
    txtShortName = box("txtShortName", 12);
    txtScheduleType = box("txtScheduleType", 12);
    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Event name"), txtName);
    form->addRow(QStringLiteral("Description"), txtDescription);
    form->addRow(QStringLiteral("Short name"), txtShortName);
    form->addRow(QStringLiteral("Schedule type"), txtScheduleType);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(okCancel(*this, cmdOK, cmdCancel));
    resize(twips(6500), sizeHint().height());

    // Nothing here is written: both buttons only close.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        trapped(QStringLiteral("Error occured while saving event data. Sub: cmdOK_Click, Module: frmRemoteEvent"),
                [this] { accept(); });
    });
}

void frmRemoteEvent::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    trapped(QStringLiteral("Error occured while loading event data. Sub: Form_Load, Module: frmRemoteEvent"), [this] {
        trapped(QStringLiteral("Error occured while populating data. Sub: populate_data, Module: frmRemoteEvent"),
                [this] { populate_data(); });
    });
}

void frmRemoteEvent::populate_data()
{
    if (m_eventCode.trimmed().isEmpty())
        return;
    IBaseData *data = RuntimeState::instance().BaseData.get();
    if (!data)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"));
    std::optional<DbResultSet> rows = data->GetRemoteEvents(ErpSession::code(m_eventCode));
    if (!rows)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"));
    if (rows->isEof())
        return;
    txtName->setText(rows->text(QStringLiteral("NAME")));
    txtDescription->setPlainText(rows->text(QStringLiteral("DESCRIPTION")));
    txtShortName->setText(rows->text(QStringLiteral("SHORT_NAME")));
    txtScheduleType->setText(rows->text(QStringLiteral("SCHEDULE_TYPE")));
}
