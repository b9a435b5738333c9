#pragma once

#include <QString>

class QWidget;

namespace impexp {

// The file box of Browse: filters "All Files (*)" and "CSV Files (*.csv)"
// with CSV chosen, an existing file only. The chosen path, or "" when the
// user cancelled.
QString chooseExistingFile(QWidget *parent, const QString &folder, bool forSaving);

} // namespace impexp
