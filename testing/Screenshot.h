#pragma once

#include <QString>

class QWidget;

// Saves what a shown window draws (offscreen platform) as
// <QOVA_SCREENSHOT_DIR>/<name>.png, so a reviewer can look at a window with
// the test's data in it. Returns the file written, empty when it failed.
QString saveScreenshot(QWidget &window, const QString &name);
