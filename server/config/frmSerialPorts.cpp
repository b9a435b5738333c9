#include "server/config/frmSerialPorts.h"

#include "platform/registry/RegistryFile.h"
#include "server/config/SerialPortLines.h"
#include "server/editing/EditorSupport.h"
#include "server/runtime/Service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorSupport;

frmSerialPorts::frmSerialPorts(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSerialPorts"));
    setWindowTitle(QStringLiteral("Available Serial Ports"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(4020), twips(3600));

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("List of available Serial Ports in this computer"), this);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    lstPorts = new QListWidget(this);
    lstPorts->setObjectName(QStringLiteral("lstPorts"));
    layout->addWidget(lstPorts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdSelect = button(this, "cmdSelect", QStringLiteral("&Select"));
    cmdSelect->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Close"));
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    const auto chooseTrapped = [this] {
        trapped(QStringLiteral("Error occured. Sub: cmdSelect_Click, Module: frmSerialPorts"), [this] { choose(); });
    };
    connect(cmdSelect, &QPushButton::clicked, this, chooseTrapped);
    connect(lstPorts, &QListWidget::itemDoubleClicked, this, chooseTrapped);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSerialPorts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!std::exchange(m_loaded, true))
        trapped(QStringLiteral("Error occured. Sub: Form_Load, Module: frmSerialPorts"), [this] { Form_Load(); });
}

// Esc chooses like Enter; only Close and the close box leave without a port.
void frmSerialPorts::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdSelect->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSerialPorts::Form_Load()
{
    lstPorts->clear();
    m_selectedPort.clear();
    lstPorts->addItems(SerialPortLines::lines(RegistryFile::defaultPath()));
    if (lstPorts->count() > 0)
        lstPorts->setCurrentRow(0);
}

void frmSerialPorts::choose()
{
    QListWidgetItem *line = lstPorts->currentItem();
    if (!line || !line->isSelected()) {
        Service::ShowServerMessage(QStringLiteral("You have not selected any Port."), Warning);
        return;
    }
    m_selectedPort = SerialPortLines::portOf(line->text());
    accept();
}
