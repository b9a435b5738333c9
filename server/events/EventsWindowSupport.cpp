#include "server/events/EventsWindowSupport.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

QString EventsWindowSupport::subText(const QString &sub, const QString &module)
{
    return QStringLiteral("Error occured. Sub: %1, Module: %2").arg(sub, module);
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
    if (auto *text = qobject_cast<QPlainTextEdit *>(&box))
        text->setReadOnly(true);
    EditorSupport::setButtonFace(box, true);
}

QHBoxLayout *EventsWindowSupport::okCancel(QDialog &dialog, QPushButton *&cmdOK, QPushButton *&cmdCancel)
{
    cmdOK = new QPushButton(QStringLiteral("&OK"), &dialog);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(cmdCancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    return row;
}
