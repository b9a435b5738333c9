#include "server/config/frmSelectDir.h"

#include "server/editing/EditorSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

frmSelectDir::frmSelectDir(const QString &startFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDir"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    folders = new QFileSystemModel(this);
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QDir::rootPath());

    dirSelect = new QTreeView(this);
    dirSelect->setObjectName(QStringLiteral("dirSelect"));
    dirSelect->setModel(folders);
    for (int column = 1; column < folders->columnCount(); ++column)
        dirSelect->hideColumn(column);
    dirSelect->setHeaderHidden(true);

    cmdOK = EditorSupport::button(this, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = EditorSupport::button(this, "cmdCancel", QStringLiteral("&Cancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dirSelect);
    layout->addLayout(buttons);
    resize(360, 380);

    const QFileInfo start(startFolder.trimmed());
    m_open = !startFolder.trimmed().isEmpty() && start.isDir() ? start.absoluteFilePath() : QDir::currentPath();
    highlight(m_open);
    // The folders load in the background; keep the highlighted one in sight.
    connect(folders, &QFileSystemModel::directoryLoaded, this,
            [this] { dirSelect->scrollTo(dirSelect->currentIndex(), QAbstractItemView::PositionAtCenter); });

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectDir::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectDir::cmdCancel_Click);
}

void frmSelectDir::highlight(const QString &folder)
{
    const QModelIndex index = folders->index(folder);
    if (!index.isValid())
        return;
    dirSelect->setCurrentIndex(index);
    dirSelect->expand(index);
    dirSelect->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void frmSelectDir::cmdOK_Click()
{
    const QModelIndex current = dirSelect->currentIndex();
    m_selected = current.isValid() ? QDir::toNativeSeparators(folders->filePath(current)) : m_open;
    accept();
}

void frmSelectDir::cmdCancel_Click()
{
    m_selected.clear();
    reject();
}
