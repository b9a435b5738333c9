#include "impexp/frmSelectFolder.h"

#include "impexp/ImpExpContext.h"
#include "impexp/PickerTreeBuilder.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace impexp {

namespace {

// The rows of a picker query; throws with the driver's reason.
QList<PickerRow> readRows(DbConnection *connection, const QString &sql, const QVariantList &values,
                          const QString &folderColumn)
{
    if (!connection)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("QOVAImpExp"));
    std::optional<DbResultSet> rows = connection->query(sql, values);
    if (!rows)
        throw ErrorException(-2147217900, connection->lastError(), QStringLiteral("QOVAImpExp"));
    QList<PickerRow> out;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
        out.append({rows->toInt(QStringLiteral("ID")), rows->text(QStringLiteral("NAME")),
                    folderColumn.isEmpty() ? 0 : rows->toInt(folderColumn)});
    return out;
}

void requireParents(bool complete)
{
    if (!complete)
        throw ErrorException(35601, QStringLiteral("Element not found"), QStringLiteral("QOVAImpExp"));
}

QIcon imageIcon(int image, int selectedImage)
{
    QStyle *style = QApplication::style();
    QIcon icon = style->standardIcon(image == 2 ? QStyle::SP_FileDialogDetailedView : QStyle::SP_DirClosedIcon);
    if (selectedImage == 3)
        icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

} // namespace

frmSelectFolder::frmSelectFolder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectFolder"));
    setWindowTitle(QStringLiteral("Select Folder / Group"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ImpExpContext::current().addWindow(this);

    lblCaption = new QLabel(QStringLiteral("Copy the item(s) to the selected folder"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    tvwFolders = new QTreeWidget(this);
    tvwFolders->setObjectName(QStringLiteral("tvwFolders"));
    tvwFolders->setHeaderHidden(true);
    tvwFolders->setFixedSize(207, 262);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(tvwFolders);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addLayout(row);
    setFixedSize(314, 334);

    connect(tvwFolders, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { choose(item); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        selected = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        selected = false;
        reject();
    });

    selected = false;
    Load_Folders();
    if (QTreeWidgetItem *first = tvwFolders->topLevelItem(0)) {
        tvwFolders->setCurrentItem(first);
        choose(first);
    }
    cmdOK->setEnabled(tvwFolders->topLevelItemCount() > 0);
}

void frmSelectFolder::choose(QTreeWidgetItem *item)
{
    if (!item)
        return;
    SelectedNodeKey = item->data(0, Qt::UserRole).toString();
    SelectedNodeText = item->text(0);
}

void frmSelectFolder::Load_Folders()
{
    tvwFolders->clear();
    PickerTreeBuilder builder;
    QHash<QString, QTreeWidgetItem *> items;
    // Adds the nodes the builder made since the last call.
    const auto show = [&] {
        for (qsizetype i = items.size(); i < builder.nodes().size(); ++i) {
            const PickerNode &node = builder.nodes().at(i);
            auto *item = node.parentKey.isEmpty() ? new QTreeWidgetItem(tvwFolders)
                                                  : new QTreeWidgetItem(items.value(node.parentKey));
            item->setText(0, node.text);
            item->setData(0, Qt::UserRole, node.key);
            item->setIcon(0, imageIcon(node.image, node.selectedImage));
            items.insert(node.key, item);
            if (node.key == builder.expandedRoot()) {
                tvwFolders->setCurrentItem(item);
                item->setExpanded(true);
            }
        }
    };
    trapped(QStringLiteral("Error occurred while loading the contacts. Sub : Load_Folders"), true, [&] {
        try {
            const ImpExpContext &ctx = ImpExpContext::current();
            const bool admin = ctx.gIsAdmin == Administrator;
            DbConnection *local = ctx.gLocalConnection.get();
            DbConnection *remote = ctx.gRemoteConnection.get();
            builder.addRoots(admin, ctx.atClient());
            show();
            if (ctx.atClient()) {
                builder.addFolders(true, readRows(local, QStringLiteral("SELECT ID,NAME,PARENTFOLDERID FROM SMS_ABFOLDERS WHERE USER_ID=?"),
                                                  {ctx.gUserID}, QString()));
                show();
            }
            if (admin) {
                builder.addFolders(false, readRows(remote, QStringLiteral("SELECT ID,NAME,PARENTFOLDERID FROM SMS_ABFOLDERS "),
                                                   {}, QString()));
                show();
            }
            if (ctx.atClient()) {
                const bool complete = builder.addGroups(
                    true, readRows(local, QStringLiteral("SELECT ID,NAME,FOLDER_ID FROM SMS_ABGROUPS WHERE USER_ID=?"),
                                   {ctx.gUserID}, QStringLiteral("FOLDER_ID")));
                show();
                requireParents(complete);
            }
            if (admin) {
                const bool complete = builder.addGroups(
                    false, readRows(remote, QStringLiteral("SELECT ID,NAME,FOLDER_ID FROM SMS_ABGROUPS"), {},
                                    QStringLiteral("FOLDER_ID")));
                show();
                requireParents(complete);
            }
        } catch (...) {
            MessageSink::instance().show(
                QStringLiteral("An error has occurred while loading the contacts.\r\nFor detail view log."),
                MessageSink::Critical);
            throw;
        }
    });
}

} // namespace impexp
