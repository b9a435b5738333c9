#include "common/JobSettings.h"

#include <QStringView>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// The section name of a "[name]" line, or a null view for other lines.
QStringView sectionName(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    const QStringView name = trimmedBlanks(t.mid(1, close - 1));
    return name.isNull() ? QStringView(u"") : name;
}

} // namespace

JobSettings &JobSettings::addSection(const QString &name)
{
    m_text += u'[' + name + u']' + LineEnd;
    return *this;
}

JobSettings &JobSettings::addValue(const QString &key, const QString &value)
{
    m_text += key + u'=' + value + LineEnd;
    return *this;
}

QString JobSettings::value(const QString &section, const QString &key) const
{
    return value(m_text, section, key);
}

QString JobSettings::value(const QString &text, const QString &section, const QString &key)
{
    bool inSection = false;
    bool sectionSeen = false;
    qsizetype pos = 0;
    const QStringView all(text);
    while (pos <= all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all.at(end) != u'\r' && all.at(end) != u'\n')
            ++end;
        const QStringView line = all.mid(pos, end - pos);
        pos = end + 1;
        if (end < all.size() && all.at(end) == u'\r' && end + 1 < all.size() && all.at(end + 1) == u'\n')
            ++pos;

        const QStringView name = sectionName(line);
        if (!name.isNull()) {
            if (inSection)
                break; // only the first matching section is searched
            inSection = !sectionSeen && name.compare(section, Qt::CaseInsensitive) == 0;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (trimmedBlanks(line.left(eq)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView v = line.mid(eq + 1);
        const qsizetype nul = v.indexOf(QChar(u'\0'));
        if (nul >= 0)
            v = v.left(nul);
        return trimmedBlanks(v).toString();
    }
    return QStringLiteral("");
}

JobSettings::DatabaseJob JobSettings::databaseJob() const
{
    DatabaseJob job;
    job.dbType = value(QStringLiteral("DB"), QStringLiteral("dbtype"));
    job.connectionString = value(QStringLiteral("DB"), QStringLiteral("connectionstring"));
    job.tableName = value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("tablename"));
    job.statusColumn = value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("statuscolumn"));
    job.idColumn = value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("id"));
    job.every = value(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"));
    return job;
}

JobSettings::TextJob JobSettings::textJob() const
{
    TextJob job;
    job.unsent = value(QStringLiteral("FOLDERS"), QStringLiteral("unsent"));
    job.sent = value(QStringLiteral("FOLDERS"), QStringLiteral("sent"));
    job.error = value(QStringLiteral("FOLDERS"), QStringLiteral("error"));
    job.ext = value(QStringLiteral("FOLDERS"), QStringLiteral("ext"));
    job.maxSent = value(QStringLiteral("OTHERS"), QStringLiteral("maxsent"));
    job.maxError = value(QStringLiteral("OTHERS"), QStringLiteral("maxerror"));
    job.every = value(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"));
    return job;
}

QString JobSettings::databaseJobText(const DatabaseJob &job)
{
    JobSettings s;
    s.addSection(QStringLiteral("DB"))
        .addValue(QStringLiteral("dbtype"), job.dbType)
        .addValue(QStringLiteral("connectionstring"), job.connectionString)
        .addSection(QStringLiteral("SOURCEDETAILS"))
        .addValue(QStringLiteral("tablename"), job.tableName)
        .addValue(QStringLiteral("statuscolumn"), job.statusColumn)
        .addValue(QStringLiteral("id"), job.idColumn)
        .addSection(QStringLiteral("MAPPING"));
    for (const MappingRow &row : job.mapping)
        s.addValue(row.column, row.source + u' ');
    s.addSection(QStringLiteral("POLLFREQUENCY")).addValue(QStringLiteral("every"), job.every);
    return s.text();
}

QString JobSettings::textJobText(const TextJob &job)
{
    JobSettings s;
    s.addSection(QStringLiteral("FOLDERS"))
        .addValue(QStringLiteral("unsent"), job.unsent)
        .addValue(QStringLiteral("sent"), job.sent)
        .addValue(QStringLiteral("error"), job.error)
        .addValue(QStringLiteral("ext"), job.ext)
        .addSection(QStringLiteral("OTHERS"))
        .addValue(QStringLiteral("maxsent"), job.maxSent)
        .addValue(QStringLiteral("maxerror"), job.maxError)
        .addSection(QStringLiteral("POLLFREQUENCY"))
        .addValue(QStringLiteral("every"), job.every);
    return s.text();
}

QString JobSettings::defaultJobText(const QString &serverDbType, const QString &serverDbString)
{
    JobSettings s;
    s.addSection(QStringLiteral("DB"))
        .addValue(QStringLiteral("dbtype"), serverDbType)
        .addValue(QStringLiteral("connectionstring"), serverDbString)
        .addSection(QStringLiteral("SOURCEDETAILS"))
        .addValue(QStringLiteral("tablename"), QStringLiteral("KVS$VALID_SMS"))
        .addValue(QStringLiteral("statuscolumn"), QStringLiteral("STATUS"))
        .addValue(QStringLiteral("id"), QStringLiteral("CODE"))
        .addSection(QStringLiteral("MAPPING"))
        .addValue(QStringLiteral("ORVANTE_KVS$EVENTS_NAME"), QStringLiteral("KVS$EVENTS_NAME"))
        .addValue(QStringLiteral("ORVANTE_KVS$TASKS_NAME"), QStringLiteral("KVS$TASKS_NAME"))
        .addValue(QStringLiteral("ORVANTE_ECODE"), QStringLiteral("ECODE"))
        .addValue(QStringLiteral("ACKREQD"), QStringLiteral("SMS_ACKREQD"))
        .addValue(QStringLiteral("FLASH"), QStringLiteral("SMS_FLASH"))
        .addValue(QStringLiteral("MESSAGE_TEXT"), QStringLiteral("TEXT"))
        .addValue(QStringLiteral("MESSAGE_TO"), QStringLiteral("MOBILENO"))
        .addSection(QStringLiteral("POLLFREQUENCY"))
        .addValue(QStringLiteral("every"), QStringLiteral("10"));
    return s.text();
}
