#pragma once

#include <QFile>
#include <QHash>
#include <QString>

#include <memory>

// OpenFile of the workers: files opened for output by number, one table per
// worker object, each try after a failure a random 50 to 100 ms later.
class WorkerFiles
{
public:
    // The file's number (from 1), or 0 when no try succeeded or tries <= 0.
    qint32 openFile(const QString &fileName, qint16 tries);
    QFile *file(qint32 number) const;
    void closeFile(qint32 number);

private:
    QHash<qint32, std::shared_ptr<QFile>> m_files;
    qint32 m_next = 1;
};
