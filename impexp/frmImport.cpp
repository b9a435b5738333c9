#include "impexp/frmImport.h"

#include "common/ProgramFolder.h"
#include "impexp/ImpExpContext.h"
#include "impexp/ImportRunner.h"
#include "impexp/EnterAsTab.h"
#include "impexp/FileChooser.h"
#include "impexp/ImportSource.h"
#include "impexp/PickerTreeBuilder.h"
#include "impexp/frmColMapping.h"
#include "impexp/frmSelectFolder.h"
#include "platform/sink/MessageSink.h"
#include "util/TextReaders.h"
#include "util/KeyCodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace impexp {

namespace {

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Lets the window paint and timers run without taking user input.
void yieldToPainting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

const QString ErrorFooter = QStringLiteral("\r\nFor detail view log.");

} // namespace

frmImport::frmImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Contacts"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ImpExpContext &ctx = ImpExpContext::current();
    ctx.addWindow(this);

    m_pages = named(new QStackedWidget(this), "stkPages");
    m_pages->addWidget(buildSourcePage());
    m_pages->addWidget(buildPreviewPage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(560, 520);

    ctx.openConnections();
    const bool client = ctx.atClient();
    txtImportto->setText(client ? QStringLiteral("Local Contacts") : QStringLiteral("Shared Contacts"));
    ctx.gImportTo = client ? LocalFolder : SharedFolder;
    ctx.gImportToID = QStringLiteral("0");
}

frmImport::~frmImport()
{
    ImpExpContext::current().closeConnections();
}

QGroupBox *frmImport::buildSourcePage()
{
    auto *frame = named(new QGroupBox(QStringLiteral(" Select Source File "), this), "fraSource");
    auto *explanation = wrapped(
        QStringLiteral("This is the first step of importing contacts from a delimited text file. Please specify the "
                       "location of the source file, specify the delimiter, select from which row of the source file "
                       "the import should be done and then press the 'Next' button to proceed."),
        frame);
    txtLocation = named(new QLineEdit(frame), "txtLocation");
    EnterAsTab::install(*txtLocation);
    cmdBrowse = named(new QPushButton(QStringLiteral("&Browse..."), frame), "cmdBrowse");
    cmdBrowse->setToolTip(QStringLiteral("Browse"));
    // Clicking these does not take the focus, so the location box is not
    // validated on the way.
    cmdBrowse->setFocusPolicy(Qt::TabFocus);

    auto *delimiters = new QHBoxLayout;
    const char *const captions[] = {"Comma", "Tab", "Semicolon", "Space", "Other"};
    for (int i = 0; i < 5; ++i) {
        auto *option = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        option->setObjectName(QStringLiteral("optDelimeter%1").arg(i));
        optDelimeter << option;
        delimiters->addWidget(option);
    }
    optDelimeter.first()->setChecked(true);
    txtOther = named(new QLineEdit(frame), "txtOther");
    txtOther->setMaxLength(1);
    txtOther->setFixedWidth(30);
    txtOther->hide();
    delimiters->addWidget(txtOther);
    delimiters->addStretch();

    txtStartFromRow = named(new QLineEdit(QStringLiteral("1"), frame), "txtStartFromRow");
    txtStartFromRow->setAlignment(Qt::AlignRight);
    txtStartFromRow->setMaxLength(4);
    txtStartFromRow->setFixedWidth(60);
    txtStartFromRow->setEnabled(false);
    txtStartFromRow->installEventFilter(this);
    spnPolling = named(new QSpinBox(frame), "spnPolling");
    spnPolling->setRange(1, 1);
    spnPolling->setValue(1);
    spnPolling->setFixedWidth(20); // the arrows only: the start row box shows the value
    auto *startRow = new QHBoxLayout;
    startRow->setSpacing(0);
    startRow->addWidget(txtStartFromRow);
    startRow->addWidget(spnPolling);
    startRow->addStretch();

    txtPrefix = named(new QLineEdit(frame), "txtPrefix");
    txtPrefix->setMaxLength(7);
    txtPrefix->setFixedWidth(80);
    chkPresent = named(new QCheckBox(QStringLiteral("Only if not present"), frame), "chkPresent");
    auto *prefix = new QHBoxLayout;
    prefix->addWidget(txtPrefix);
    prefix->addWidget(chkPresent);
    prefix->addStretch();

    txtImportto = named(new QLineEdit(frame), "txtImportto");
    txtImportto->setReadOnly(true);
    cmdImportto = named(new QPushButton(QStringLiteral("&Select..."), frame), "cmdImportto");
    cmdImportto->setToolTip(QStringLiteral("Browse"));
    cmdImportto->setFocusPolicy(Qt::TabFocus);

    lblPreview = named(new QLabel(frame), "lblPreview");
    rtfPreview = named(new QPlainTextEdit(frame), "rtfPreview");
    rtfPreview->setReadOnly(true);
    rtfPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), frame), "cmdCancel");
    cmdNext = named(new QPushButton(QStringLiteral("&Next >>"), frame), "cmdNext");
    cmdNext->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("File Location"), frame), 0, 0);
    grid->addWidget(txtLocation, 0, 1);
    grid->addWidget(cmdBrowse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Delimited by"), frame), 1, 0);
    grid->addLayout(delimiters, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start from row"), frame), 2, 0);
    grid->addLayout(startRow, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Add prefix to mobile numbers"), frame), 3, 0);
    grid->addLayout(prefix, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Group / Folder"), frame), 4, 0);
    grid->addWidget(txtImportto, 4, 1);
    grid->addWidget(cmdImportto, 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdNext);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(explanation);
    layout->addLayout(grid);
    layout->addWidget(lblPreview);
    layout->addWidget(rtfPreview, 1);
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(txtLocation, &QLineEdit::editingFinished, this, [this] { txtLocation_Validate(); });
    connect(optDelimeter.last(), &QRadioButton::toggled, txtOther, &QWidget::setVisible);
    connect(spnPolling, &QSpinBox::valueChanged, this,
            [this](int value) { txtStartFromRow->setText(QString::number(value)); });
    connect(chkPresent, &QCheckBox::toggled, this, [this](bool on) { mOnlyIfNotPresent = on; });
    connect(cmdImportto, &QPushButton::clicked, this, [this] { cmdImportto_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    return frame;
}

QGroupBox *frmImport::buildPreviewPage()
{
    auto *frame = named(new QGroupBox(QStringLiteral(" Preview Imported Contacts "), this), "fraPreview");
    auto *explanation = wrapped(
        QStringLiteral("This screen lets you preview how the imported data will look like, according to the import "
                       "parameters you have set in the previous screen. Each contact that would be imported, is "
                       "indicated by a row in the list. Please have a look at the list before you press the 'Finish' "
                       "button. After you press the 'Finish' button all the items shown in the list will be imported "
                       "to your contact list."),
        frame);
    lvwContacts = named(new QTreeWidget(frame), "lvwContacts");
    lvwContacts->setRootIsDecorated(false);
    lvwContacts->setSortingEnabled(false);
    lvwContacts->setColumnCount(0);
    ProgressBar1 = named(new QProgressBar(frame), "ProgressBar1");
    ProgressBar1->hide();
    cmdMapping = named(new QPushButton(QStringLiteral("Change &Mapping"), frame), "cmdMapping");
    cmdPrev = named(new QPushButton(QStringLiteral("<< &Previous"), frame), "cmdPrev");
    cmdFinish = named(new QPushButton(QStringLiteral("&Finish"), frame), "cmdFinish");
    cmdClose = named(new QPushButton(QStringLiteral("&Close"), frame), "cmdClose");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdMapping);
    buttons->addStretch();
    buttons->addWidget(cmdPrev);
    buttons->addWidget(cmdFinish);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(explanation);
    layout->addWidget(lvwContacts, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    connect(cmdMapping, &QPushButton::clicked, this, [this] { cmdMapping_Click(); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] {
        m_pages->setCurrentIndex(0);
        cmdNext->setDefault(true);
    });
    connect(cmdFinish, &QPushButton::clicked, this, [this] { cmdFinish_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    return frame;
}

void frmImport::done(int result)
{
    ImpExpContext::current().closeConnections();
    QDialog::done(result);
}

void frmImport::showMessage(const QString &text, int style) const
{
    MessageSink::instance().show(text, style);
}

bool frmImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtStartFromRow && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool handled = false;
        trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: txtStartFromRow_KeyPress, Module: frmImport"), false,
                [&] {
                    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                        // Without a number in the box, the arrows start from the lowest row.
                        const int current = int(TextReaders::valLeading(txtStartFromRow->text()));
                        const int next = current + (key->key() == Qt::Key_Up ? 1 : -1);
                        if (next >= spnPolling->minimum() && next <= spnPolling->maximum())
                            spnPolling->setValue(next);
                        else if (current < spnPolling->minimum())
                            spnPolling->setValue(spnPolling->minimum());
                        txtStartFromRow->setText(QString::number(spnPolling->value()));
                        handled = true;
                        return;
                    }
                    const int code = classicKeyCode(*key);
                    handled = code >= 0 && !ImpExpContext::current().gUtility.IsNumericInputKey(code, true, true);
                });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmImport::clearSource()
{
    lblPreview->clear();
    rtfPreview->clear();
    spnPolling->setRange(1, 1);
    txtStartFromRow->setText(QStringLiteral("1"));
    txtStartFromRow->setEnabled(false);
}

bool frmImport::ValidateFile(const QString &path)
{
    bool result = false;
    m_checkedPath = path;
    const bool ran = trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: ValidateFile, Module: frmImport"), false, [&] {
        const QString file = path.trimmed();
        if (!QFileInfo(file).isFile()) {
            showMessage(QStringLiteral("The source file was not found at the specified location."),
                        MessageSink::Exclamation);
            return;
        }
        ImportSource source;
        if (!source.load(file)) {
            showMessage(QStringLiteral("The source file you have specified could not be opened. Please check the file."),
                        MessageSink::Exclamation);
            return;
        }
        mLineCount = source.mLineCount();
        rtfPreview->setPlainText(source.text());
        mSourceFile = path;
        mBadFile = ImportRunner::badFileFor(file);
        mLogFile = ImpExpContext::current().gLogFile;
        if (mLineCount > 0) {
            txtStartFromRow->setEnabled(true);
            spnPolling->setMaximum(mLineCount);
            lblPreview->setText(QStringLiteral("The following is a preview of the file : ") + mSourceFile);
        }
        result = true;
    });
    if (!ran)
        ImpExpContext::current().showMessage(QStringLiteral("An error has occurred while reading file.") + ErrorFooter,
                                             MessageSink::Critical);
    m_checkedResult = result;
    return result;
}

void frmImport::txtLocation_Validate()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: txtLocation_Validate, Module: frmImport"), false, [&] {
        if (txtLocation->text().trimmed().isEmpty()) {
            clearSource();
            return;
        }
        if (txtLocation->text() == m_checkedPath && m_checkedResult)
            return;
        if (!ValidateFile(txtLocation->text()))
            txtLocation->setFocus();
    });
}

void frmImport::cmdBrowse_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdBrowse_Click, Module: frmImport"), false, [&] {
        const QString chosen = chooseExistingFile(this, programFolder(), false);
        if (chosen.isEmpty())
            return;
        txtLocation->setText(chosen);
        txtLocation->setFocus();
        ValidateFile(txtLocation->text());
        if (txtLocation->text().trimmed().isEmpty())
            clearSource();
    });
}

void frmImport::cmdImportto_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdImportto_Click, Module: frmImport"), false, [&] {
        frmSelectFolder picker(this);
        picker.exec();
        if (!picker.selected)
            return;
        ImpExpContext &ctx = ImpExpContext::current();
        txtImportto->setText(picker.SelectedNodeText);
        if (const std::optional<ImportTarget> target = PickerTreeBuilder::parseKey(picker.SelectedNodeKey))
            ctx.gImportTo = target->type;
        ctx.gImportToID = picker.SelectedNodeKey.mid(4).trimmed();
    });
}

bool frmImport::otherChosen() const
{
    return optDelimeter.last()->isChecked();
}

QChar frmImport::chosenDelimiter() const
{
    static const QChar delimiters[] = {u',', u'\t', u';', u' '};
    for (int i = 0; i < 4; ++i) {
        if (optDelimeter.at(i)->isChecked())
            return delimiters[i];
    }
    const QString other = txtOther->text().trimmed();
    return other.isEmpty() ? QChar(u',') : other.at(0);
}

void frmImport::cmdNext_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdNext_Click, Module: frmImport"), false, [&] {
        const auto refuse = [this](const char *text, QWidget *focus) {
            showMessage(QString::fromLatin1(text), MessageSink::Exclamation);
            focus->setFocus();
        };
        if (txtLocation->text().trimmed().isEmpty())
            return refuse("Please Select Source File.", txtLocation);
        if (!(txtLocation->text() == m_checkedPath && m_checkedResult) && !ValidateFile(txtLocation->text())) {
            txtLocation->setFocus();
            return;
        }
        if (otherChosen() && txtOther->text().trimmed().isEmpty())
            return refuse("Please enter the delimeter.", txtOther);
        if (rtfPreview->toPlainText().trimmed().isEmpty())
            return refuse("Source file does not contain any record to import.", txtLocation);
        if (TextReaders::valLeading(txtStartFromRow->text()) == 0)
            return refuse("Please enter valid row no.", txtStartFromRow);
        ImpExpContext &ctx = ImpExpContext::current();
        if (txtImportto->text().isEmpty()) {
            txtImportto->setText(QStringLiteral("Main"));
            ctx.gImportToID = QStringLiteral("0");
            ctx.gImportTo = ctx.atClient() ? LocalFolder : SharedFolder;
        }
        ProgressBar1->hide();
        m_pages->setCurrentIndex(1);
        cmdFinish->setDefault(true);
        ColumnMapping::Reset(ctx.gColumnMapping);
        mPrefix = txtPrefix->text().trimmed();
        ImportFile();
    });
}

void frmImport::ImportFile()
{
    lvwContacts->clear();
    lvwContacts->setColumnCount(0);
    m_rows.clear();
    mDelimiter = chosenDelimiter();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool failed = false;
    const bool ran = trapped(QStringLiteral("Error occurred while listing data. Sub: ImportFile"), false, [&] {
        ImportSource source;
        QString error;
        if (!source.load(mSourceFile.trimmed(), &error))
            throw ErrorException(53, error, QStringLiteral("QOVAImpExp"));
        cmdMapping->setEnabled(false);
        ProgressBar1->setRange(0, mLineCount);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        const int startRow = int(TextReaders::valLeading(txtStartFromRow->text()));
        const Preview preview = PreviewBuilder::build(source.lines(), startRow, mDelimiter, [&](int line) {
            ProgressBar1->setValue(qMin(line, ProgressBar1->maximum()));
            yieldToPainting();
        });
        if (preview.pastEnd)
            failed = true;
        QStringList headers;
        for (int c = 1; c <= preview.columnCount; ++c)
            headers << QStringLiteral("Col") + QString::number(c);
        lvwContacts->setColumnCount(preview.columnCount);
        lvwContacts->setHeaderLabels(headers);
        const int width = lvwContacts->viewport()->width() * 30 / 100;
        for (int c = 0; c < preview.columnCount; ++c)
            lvwContacts->setColumnWidth(c, width);
        QList<QTreeWidgetItem *> items;
        for (const PreviewRow &row : preview.rows) {
            auto *item = new QTreeWidgetItem(row.fields);
            item->setData(0, Qt::UserRole, row.key);
            items << item;
        }
        lvwContacts->addTopLevelItems(items);
        m_rows = preview.rows;
        cmdMapping->setEnabled(!m_rows.isEmpty());
        if (failed)
            throw ErrorException(62, QStringLiteral("Input past end of file"), QStringLiteral("QOVAImpExp"));
    });
    ProgressBar1->hide();
    QApplication::restoreOverrideCursor();
    if (!ran)
        showMessage(QStringLiteral("An error has occurred while listing data.") + ErrorFooter, MessageSink::Critical);
}

QString frmImport::GetColumnValue(qint32 recordNo, const QString &fieldName) const
{
    if (recordNo < 1 || recordNo > m_rows.size())
        return QString();
    return PreviewBuilder::GetColumnValue(m_rows.at(recordNo - 1), ImpExpContext::current().gColumnMapping, fieldName);
}

void frmImport::cmdMapping_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdMapping_Click, Module: frmImport"), false, [&] {
        frmColMapping mapping(*lvwContacts, this);
        mapping.exec();
    });
}

void frmImport::cmdFinish_Click()
{
    trapped(QStringLiteral("QOVAImpExp: Error occured. Sub: cmdFinish_Click, Module: frmImport"), false, [&] {
        ImpExpContext &ctx = ImpExpContext::current();
        ImportJob job;
        job.rows = m_rows;
        job.target = ImportToType(ctx.gImportTo);
        job.targetId = ctx.gImportToID;
        job.userId = ctx.gUserID;
        job.prefix = mPrefix;
        job.onlyIfNotPresent = mOnlyIfNotPresent;
        job.delimiter = mDelimiter;
        job.logFile = mLogFile;
        job.badFile = mBadFile;
        const ImportOutcome outcome =
            ImportRunner::run(ctx.connectionFor(ctx.gImportTo), job, ctx.gColumnMapping, [&](int value, int maximum) {
                if (value == 0) {
                    ProgressBar1->setRange(0, maximum);
                    ProgressBar1->show();
                }
                ProgressBar1->setValue(value);
                yieldToPainting();
            });
        if (outcome.end == ImportOutcome::GroupUnreadable)
            ctx.logError(outcome.error, QStringLiteral("QOVAImpExp: Error occured. Sub: cmdFinish_Click, Module: frmImport"));
        showMessage(outcome.message(), MessageSink::Exclamation);
        if (!outcome.finished())
            return;
        ProgressBar1->hide();
        txtLocation->clear();
        cmdClose->setEnabled(true);
        cmdClose->setFocus();
        cmdFinish->setEnabled(false);
        cmdPrev->setEnabled(false);
        cmdMapping->setEnabled(false);
    });
}

} // namespace impexp
