#include "testing/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#ifndef QOVA_SCREENSHOT_DIR
#define QOVA_SCREENSHOT_DIR "screenshots"
#endif

QString saveScreenshot(QWidget &window, const QString &name)
{
    if (!window.isVisible())
        window.show();
    // Let layouts and pending paints settle before grabbing.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QString folder = QString::fromUtf8(QOVA_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return {};
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    return window.grab().save(file, "PNG") ? file : QString();
}
