#include "server/compose/ComposerIcons.h"

#include "listing/RowSetModel.h"

#include <QApplication>
#include <QStyle>

namespace ComposerIcons {

QIcon icon(int position)
{
    QStyle *style = QApplication::style();
    switch (position) {
    case 1:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case 2:
        return style->standardIcon(QStyle::SP_FileIcon);
    case 3:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case 5:
        return style->standardIcon(QStyle::SP_DirIcon);
    case 6:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    default:
        return {};
    }
}

int forGridType(const QString &type)
{
    if (type == QLatin1String("LCN"))
        return 2;
    if (type == QLatin1String("SCN"))
        return 3;
    return 1;
}

} // namespace ComposerIcons

QVariant GridIconProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == m_iconColumn) {
        const QVariant type = QIdentityProxyModel::data(index, RowSetModel::RowIconRole);
        if (type.isValid())
            return ComposerIcons::icon(ComposerIcons::forGridType(type.toString().trimmed()));
    }
    return QIdentityProxyModel::data(index, role);
}
