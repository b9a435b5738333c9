#include "server/console/frmViewLog.h"

#include "platform/sink/MessageSink.h"
#include "server/console/IBaseData.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int KeyRole = Qt::UserRole;

struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// Every handler ends here on an error it did not expect.
void logFailure(const char *handler)
{
    Service::LogErrorDetails(QStringLiteral("Error occured. Sub: %1, Module: frmViewLog").arg(QLatin1String(handler)));
}

const struct {
    LogFiles::Kind kind;
    const char *caption;
    const char *name;
} Options[] = {
    {LogFiles::Kind::Server, "Server", "optServer"},
    {LogFiles::Kind::Connections, "Connections", "optConnections"},
    {LogFiles::Kind::KeywordProcessors, "Keyword processors", "optKeywordProcessors"},
    {LogFiles::Kind::Import, "Import", "optImport"},
    {LogFiles::Kind::Export, "Export", "optExport"},
    {LogFiles::Kind::Jobs, "Jobs", "optJobs"},
};

QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

frmViewLog::frmViewLog(QWidget *parent)
    : QDialog(parent),
      fraSelectLog(new QGroupBox(QStringLiteral("Select Log"), this)),
      m_options(new QButtonGroup(this)),
      lvwItems(new QTreeWidget(this)),
      lblFilePath(valueLabel("lblFilePath", this)),
      lblFileSize(valueLabel("lblFileSize", this)),
      rtfLogFile(new QPlainTextEdit(this)),
      cmdDisplay(new QPushButton(QStringLiteral("&Display Log"), this)),
      cmdRefresh(new QPushButton(QStringLiteral("&Refresh"), this)),
      cmdReset(new QPushButton(QStringLiteral("R&eset Log"), this)),
      cmdClose(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmViewLog"));
    setWindowTitle(QStringLiteral("Log Viewer"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    fraSelectLog->setObjectName(QStringLiteral("fraSelectLog"));
    auto *optionsLayout = new QGridLayout(fraSelectLog);
    int row = 0;
    for (const auto &option : Options) {
        auto *button = new QRadioButton(QString::fromLatin1(option.caption), fraSelectLog);
        button->setObjectName(QString::fromLatin1(option.name));
        m_options->addButton(button, int(option.kind));
        optionsLayout->addWidget(button, row % 3, row / 3);
        ++row;
    }

    lvwItems->setObjectName(QStringLiteral("lvwItems"));
    lvwItems->setRootIsDecorated(false);
    lvwItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwItems->header()->setStretchLastSection(false);
    lvwItems->setColumnCount(0);

    rtfLogFile->setObjectName(QStringLiteral("rtfLogFile"));
    rtfLogFile->setReadOnly(true);
    rtfLogFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    rtfLogFile->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton *button : {cmdDisplay, cmdRefresh, cmdReset, cmdClose})
        button->setAutoDefault(false);
    cmdDisplay->setDefault(true);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {cmdDisplay, cmdRefresh, cmdReset, cmdClose})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(fraSelectLog);
    top->addWidget(lvwItems, 1);
    top->addLayout(buttons);

    auto *labels = new QHBoxLayout;
    labels->addWidget(caption("Log Path", this));
    // The path needs the room; a size text is short.
    labels->addWidget(lblFilePath, 3);
    labels->addSpacing(12);
    labels->addWidget(caption("Log Size", this));
    labels->addWidget(lblFileSize, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(labels);
    layout->addWidget(rtfLogFile, 1);

    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) { chooseKind(LogFiles::Kind(id)); });
    connect(cmdDisplay, &QPushButton::clicked, this, &frmViewLog::cmdDisplay_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmViewLog::cmdRefresh_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmViewLog::cmdReset_Click);
    // Close is the cancel button: Escape ends the window too.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(760, 560);

    lblFilePath->clear();
    lblFileSize->clear();
    m_options->button(int(LogFiles::Kind::Server))->setChecked(true);
    chooseKind(LogFiles::Kind::Server);
}

QString frmViewLog::LogSizeText(const QString &basePath)
{
    return LogFiles::sizeText(LogFiles::size(basePath));
}

QString frmViewLog::LoadLogText(const QString &basePath)
{
    try {
        return LogFiles::loadText(basePath);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error reading log file : ") + basePath);
        return QString();
    }
}

void frmViewLog::chooseKind(LogFiles::Kind kind)
{
    try {
        m_kind = kind;
        if (LogFiles::listCaption(kind).isEmpty()) {
            lvwItems->setColumnCount(0);
            QPalette palette = lvwItems->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
            lvwItems->setPalette(palette);
            lvwItems->setEnabled(false);
        } else {
            lvwItems->setPalette(QPalette());
            lvwItems->setEnabled(true);
            fillList(kind);
        }
        lblFilePath->clear();
        lblFileSize->clear();
        rtfLogFile->clear();
    } catch (...) {
        logFailure("optLog_Click");
    }
}

void frmViewLog::fillList(LogFiles::Kind kind)
{
    lvwItems->clear();
    lvwItems->setColumnCount(0);
    const std::shared_ptr<IBaseData> data = RuntimeState::instance().BaseData;
    if (!data)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("QOVA"));
    const bool withType = LogFiles::hasTypeColumn(kind);
    QStringList headers{LogFiles::listCaption(kind)};
    if (withType)
        headers << QStringLiteral("Type");
    lvwItems->setHeaderLabels(headers);
    lvwItems->setColumnWidth(0, qMax(0, lvwItems->viewport()->width() - 100 / TwipsPerPixel));
    lvwItems->setColumnHidden(1, withType);
    for (const LogFiles::Entry &entry : LogFiles::entries(kind, *data)) {
        auto *item = new QTreeWidgetItem(lvwItems, QStringList{entry.name, entry.type});
        item->setData(0, KeyRole, entry.key);
    }
    if (lvwItems->topLevelItemCount() > 0)
        lvwItems->setCurrentItem(lvwItems->topLevelItem(0));
}

void frmViewLog::cmdDisplay_Click()
{
    try {
        m_currentPath.clear();
        std::optional<LogFiles::Entry> entry;
        const QList<QTreeWidgetItem *> selected = lvwItems->selectedItems();
        if (!selected.isEmpty() && !LogFiles::listCaption(m_kind).isEmpty()) {
            const QTreeWidgetItem *item = selected.first();
            entry = LogFiles::Entry{item->data(0, KeyRole).toString(), item->text(0), item->text(1)};
        }
        m_currentPath = LogFiles::basePath(m_kind, entry);
        if (m_currentPath.isEmpty())
            return;
        showLog(m_currentPath);
        rtfLogFile->moveCursor(QTextCursor::Start);
        rtfLogFile->setFocus();
    } catch (...) {
        logFailure("cmdDisplay_Click");
    }
}

void frmViewLog::cmdRefresh_Click()
{
    try {
        if (!m_currentPath.trimmed().isEmpty())
            showLog(m_currentPath);
        rtfLogFile->setFocus();
        rtfLogFile->moveCursor(QTextCursor::End);
    } catch (...) {
        logFailure("cmdRefresh_Click");
    }
}

void frmViewLog::showLog(const QString &path)
{
    // The files themselves, not the name their writer was given; the parts
    // share one folder, so the later ones go by their names.
    const QStringList parts = LogFiles::shownParts(path);
    QStringList names{parts.first()};
    for (qsizetype i = 1; i < parts.size(); ++i)
        names << QFileInfo(parts.at(i)).fileName();
    lblFilePath->setText(names.join(QStringLiteral(", ")));
    lblFilePath->setToolTip(parts.join(u'\n'));
    lblFileSize->clear();
    rtfLogFile->clear();
    const Hourglass hourglass;
    lblFileSize->setText(LogSizeText(path));
    rtfLogFile->setPlainText(LoadLogText(path));
}

void frmViewLog::cmdReset_Click()
{
    // A reset that fails ends silently.
    try {
        if (m_currentPath.trimmed().isEmpty())
            return;
        const int answer = Service::ShowServerMessage(
            QStringLiteral("Are you sure you want to reset the log ") + m_currentPath + u'?', MessageSink::YesNo);
        if (answer != MessageSink::Yes || !LogFiles::reset(m_currentPath))
            return;
        rtfLogFile->clear();
        rtfLogFile->moveCursor(QTextCursor::Start);
        lblFileSize->setText(QStringLiteral("0.0 Bytes"));
    } catch (...) {
    }
}
