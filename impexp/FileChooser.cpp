#include "impexp/FileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace impexp {

QString chooseExistingFile(QWidget *parent, const QString &folder, bool forSaving)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setObjectName(QStringLiteral("comDlg"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = {QStringLiteral("All Files (*)"), QStringLiteral("CSV Files (*.csv)")};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace impexp
