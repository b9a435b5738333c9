#include "impexp/ImportSource.h"

#include "common/TextFile.h"

#include <QFile>

namespace impexp {

bool ImportSource::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_text = TextFile::decode(file.readAll());
    m_lines = TextFile::splitLines(m_text);
    return true;
}

} // namespace impexp
