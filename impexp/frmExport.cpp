#include "impexp/frmExport.h"

#include "impexp/ExportRunner.h"
#include "impexp/EnterAsTab.h"
#include "impexp/FileChooser.h"
#include "impexp/ImpExpContext.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace impexp {

frmExport::frmExport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export Contacts"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ImpExpContext::current().addWindow(this);

    auto *frame = new QGroupBox(QStringLiteral(" Select Destination File "), this);
    auto *explanation = new QLabel(
        QStringLiteral("This module allows you to export your contacts to a comma delimited text file. Please select "
                       "the destination file below and press the 'Export' button to start exporting the contacts."),
        frame);
    explanation->setWordWrap(true);
    txtLocation = new QLineEdit(frame);
    txtLocation->setObjectName(QStringLiteral("txtLocation"));
    EnterAsTab::install(*txtLocation);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse"), frame);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    cmdExport = new QPushButton(QStringLiteral("&Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Destination File"), frame));
    file->addWidget(txtLocation, 1);
    file->addWidget(cmdBrowse);
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(explanation);
    inner->addLayout(file);
    inner->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    resize(460, 190);

    connect(txtLocation, &QLineEdit::editingFinished, this, [this] { txtLocation_Validate(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmExport::ValidateFile(const QString &path)
{
    const QString file = path.trimmed();
    const QFileInfo info(file);
    // Checked without opening for writing, so an existing file stays as it is
    // until Export.
    const bool writable = info.exists() ? info.isFile() && info.isWritable()
                                        : !info.fileName().isEmpty() && QFileInfo(info.absolutePath()).isDir()
            && QFileInfo(info.absolutePath()).isWritable();
    ImpExpContext &ctx = ImpExpContext::current();
    if (!writable) {
        ctx.showMessage(QStringLiteral("An error has occurred while opening the destination file.\r\nFor detail view log."),
                        MessageSink::Critical);
        ctx.logError(ErrorRecord{75, QStringLiteral("Path/File access error"), 0, QStringLiteral("QOVAImpExp")},
                     QStringLiteral("QOVAImpExp: Error occured. Sub: ValidateFile, Module: frmExport"));
        return false;
    }
    m_destination = file;
    m_logFile = ctx.gLogFile;
    return true;
}

void frmExport::txtLocation_Validate()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: txtLocation_Validate, Module: frmExport"), false, [&] {
        const QString text = txtLocation->text().trimmed();
        if (text.isEmpty() || text == m_destination)
            return;
        if (!ValidateFile(text))
            txtLocation->setFocus();
    });
}

void frmExport::cmdBrowse_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdBrowse_Click, Module: frmExport"), false, [&] {
        const QString chosen = chooseExistingFile(this, QDir::homePath(), true);
        if (chosen.isEmpty())
            return;
        txtLocation->setText(chosen);
        txtLocation->setFocus();
    });
}

void frmExport::cmdExport_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdExport_Click, Module: frmExport"), false, [&] {
        const QString text = txtLocation->text().trimmed();
        if (!text.isEmpty() && text != m_destination && !ValidateFile(text)) {
            txtLocation->setFocus();
            return;
        }
        if (m_destination.trimmed().isEmpty()) {
            MessageSink::instance().show(QStringLiteral("Please Select Destination File."), MessageSink::Exclamation);
            txtLocation->setFocus();
            return;
        }
        runExport();
    });
}

void frmExport::runExport()
{
    ImpExpContext &ctx = ImpExpContext::current();
    DbConnection &connection = ctx.connectionFor(ctx.atClient() ? LocalFolder : SharedFolder);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExportOutcome outcome;
    try {
        outcome = ExportRunner::run(connection, ctx.atClient(), ctx.gUserID, m_destination, m_logFile,
                                    [this](int value, int maximum) {
                                        if (value == 0) {
                                            ProgressBar1->setRange(0, maximum);
                                            ProgressBar1->show();
                                        }
                                        ProgressBar1->setValue(value);
                                        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                    });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    MessageSink::instance().show(outcome.message(m_destination), MessageSink::Exclamation);
    ProgressBar1->hide();
    txtLocation->clear();
    m_destination.clear();
    cmdClose->setFocus();
}

} // namespace impexp
