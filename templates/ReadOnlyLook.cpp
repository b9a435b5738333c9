#include "templates/ReadOnlyLook.h"

#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace templates {

void showReadOnly(QWidget &box)
{
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        line->setReadOnly(true);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(&box))
        text->setReadOnly(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box.setPalette(palette);
}

} // namespace templates
