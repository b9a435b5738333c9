#include "platform/sink/QtMessageSink.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case MessageSink::Ok: return QMessageBox::Ok;
    case MessageSink::Cancel: return QMessageBox::Cancel;
    case MessageSink::Abort: return QMessageBox::Abort;
    case MessageSink::Retry: return QMessageBox::Retry;
    case MessageSink::Ignore: return QMessageBox::Ignore;
    case MessageSink::Yes: return QMessageBox::Yes;
    case MessageSink::No: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon boxIcon(int style)
{
    switch (MessageSink::icon(style)) {
    case MessageSink::Critical: return QMessageBox::Critical;
    case MessageSink::Question: return QMessageBox::Question;
    case MessageSink::Exclamation: return QMessageBox::Warning;
    case MessageSink::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

bool onGuiThread()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

int QtMessageSink::show(const QString &text, int style, const QString &title)
{
    if (m_closed) {
        m_fallback.show(text, style, title);
        return wayOutResult(style);
    }
    if (!onGuiThread())
        return m_fallback.show(text, style, title);

    QMessageBox box(boxIcon(style), title, text);
    box.setWindowModality(Qt::ApplicationModal);
    const QList<int> results = buttonResults(style);
    QHash<QAbstractButton *, int> resultOf;
    for (int result : results)
        resultOf.insert(box.addButton(standardButton(result)), result);

    const int index = defaultButtonIndex(style) < results.size() ? defaultButtonIndex(style) : 0;
    box.setDefaultButton(standardButton(results.at(index)));
    // Escape closes a box only where the box has a way out: Cancel, or its one OK.
    if (results.contains(Cancel))
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (results == QList<int>{Ok})
        box.setEscapeButton(box.button(QMessageBox::Ok));

    m_open.append(&box);
    // After the program's exit has begun, exec() returns at once, unclicked.
    box.exec();
    m_open.removeAll(&box);
    return resultOf.value(box.clickedButton(), wayOutResult(style));
}

void QtMessageSink::closeAll()
{
    m_closed = true;
    if (!onGuiThread())
        return;
    // Their loops return as control unwinds to them.
    for (const QPointer<QMessageBox> &box : std::as_const(m_open)) {
        if (box)
            box->reject();
    }
}
