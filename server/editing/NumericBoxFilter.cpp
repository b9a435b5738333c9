#include "server/editing/NumericBoxFilter.h"

#include "server/runtime/ServerLookups.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace {

constexpr qint16 PasteKey = 22;

} // namespace

void NumericBoxFilter::install(QLineEdit &box, bool blockDecimals)
{
    box.installEventFilter(new NumericBoxFilter(&box, blockDecimals));
}

bool NumericBoxFilter::refuses(const QKeyEvent &key, bool blockDecimals)
{
    if (key.matches(QKeySequence::Paste))
        return !ServerLookups::NumericKeyFilter(PasteKey, blockDecimals);
    // A shortcut types nothing, whatever text the platform gives it.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QList<uint> characters = key.text().toUcs4();
    if (characters.isEmpty() || !QChar::isPrint(char32_t(characters.first())))
        return false;
    const uint code = characters.first();
    // A character beyond the rule's key codes is no digit.
    return code > 32767 || !ServerLookups::NumericKeyFilter(qint16(code), blockDecimals);
}

bool NumericBoxFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && refuses(*static_cast<QKeyEvent *>(event), m_blockDecimals))
        return true;
    return QObject::eventFilter(watched, event);
}
