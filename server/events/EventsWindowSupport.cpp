#include "server/events/EventsWindowSupport.h"

#include "server/runtime/Service.h"

#include <QLineEdit>
#include <QPalette>
#include <QTableWidget>

QString EventsWindowSupport::subText(const QString &sub, const QString &module)
{
    return QStringLiteral("Error occured. Sub: %1, Module: %2").arg(sub, module);
}

void EventsWindowSupport::logTrapped(const QString &errorText)
{
    Service::LogErrorDetails(errorText, false);
}

void EventsWindowSupport::fillGrid(QTableWidget &grid, DbResultSet rows, int firstColumn)
{
    const QStringList names = rows.fieldNames();
    grid.setColumnCount(firstColumn + int(names.size()));
    grid.setRowCount(rows.recordCount());
    for (int c = 0; c < names.size(); ++c)
        grid.setHorizontalHeaderItem(firstColumn + c, new QTableWidgetItem(names.at(c)));
    int r = 0;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext(), ++r) {
        for (int c = 0; c < names.size(); ++c) {
            auto *item = new QTableWidgetItem(rows.text(names.at(c)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid.setItem(r, firstColumn + c, item);
        }
    }
}

void EventsWindowSupport::lock(QWidget &box)
{
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        line->setReadOnly(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box.setPalette(palette);
}
