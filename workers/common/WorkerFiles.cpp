#include "workers/common/WorkerFiles.h"

#include <QRandomGenerator>
#include <QThread>

qint32 WorkerFiles::openFile(const QString &fileName, qint16 tries)
{
    for (int attempt = 1; attempt <= tries; ++attempt) {
        auto file = std::make_shared<QFile>(fileName);
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const qint32 number = m_next++;
            m_files.insert(number, file);
            return number;
        }
        if (attempt < tries)
            QThread::msleep(QRandomGenerator::global()->bounded(50, 101));
    }
    return 0;
}

QFile *WorkerFiles::file(qint32 number) const
{
    const auto it = m_files.constFind(number);
    return it == m_files.cend() ? nullptr : it->get();
}

void WorkerFiles::closeFile(qint32 number)
{
    m_files.remove(number);
}
