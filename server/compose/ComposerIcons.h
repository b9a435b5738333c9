#pragma once

#include <QIcon>
#include <QIdentityProxyModel>

// The composer's icon list by position: 1 address book, 2 local contact,
// 3 group or shared contact, 4 contact or typed number, 5 folder, 6 ERP contact.
namespace ComposerIcons {
QIcon icon(int position);
// The grid row's icon for its TYPE.
int forGridType(const QString &type);
} // namespace ComposerIcons

// Shows the icon of each row's TYPE (RowSetModel::RowIconRole) in one column.
class GridIconProxy : public QIdentityProxyModel
{
public:
    explicit GridIconProxy(int iconColumn, QObject *parent = nullptr)
        : QIdentityProxyModel(parent), m_iconColumn(iconColumn)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int m_iconColumn;
};
