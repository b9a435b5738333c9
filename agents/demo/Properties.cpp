#include "agents/demo/Properties.h"

#include "agents/demo/frmProperties.h"

QVariant Properties::Show(const QString &, const QString &)
{
    auto *window = new frmProperties;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("frmProperties"));
    window->show();
    return QVariant();
}
