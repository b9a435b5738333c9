#include "server/config/NumericBoxFilter.h"

#include "server/runtime/ServerLookups.h"

#include <QKeyEvent>
#include <QLineEdit>

void NumericBoxFilter::install(QLineEdit &box, bool blockDecimals)
{
    box.installEventFilter(new NumericBoxFilter(&box, blockDecimals));
}

bool NumericBoxFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    int code = -1;
    if (key->modifiers() & Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_C: code = 3; break;
        case Qt::Key_V: code = 22; break;
        case Qt::Key_X: code = 24; break;
        default: code = 0; break;
        }
    } else if (key->key() == Qt::Key_Backspace) {
        code = 8;
    } else if (!key->text().isEmpty()) {
        code = key->text().at(0).unicode();
    }
    if (code < 0 || code > 32767)
        return false;
    return !ServerLookups::NumericKeyFilter(qint16(code), m_blockDecimals);
}
