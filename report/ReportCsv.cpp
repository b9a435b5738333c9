#include "report/ReportCsv.h"

QString ReportCsv::line(const QStringList &cells, const QList<bool> &hidden)
{
    QString text;
    for (int i = 0; i < cells.size(); ++i) {
        if (i < hidden.size() && hidden.at(i))
            continue;
        QString cell = cells.at(i);
        text += cell.replace(u',', u' ') + u',';
    }
    if (text.endsWith(u','))
        text.chop(1);
    text.replace(u'\r', u' ');
    text.remove(u'\n');
    return text;
}

QByteArray ReportCsv::encoded(const QString &line)
{
    return line.toUtf8() + "\r\n";
}
