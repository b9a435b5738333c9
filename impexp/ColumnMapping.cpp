#include "impexp/ColumnMapping.h"

#include <QRegularExpression>

namespace impexp::ColumnMapping {

namespace {

const QString Ignore = QStringLiteral("<ignore>");

bool inUse(const MappingChoice &row)
{
    const QString name = row.field.trimmed();
    return !name.isEmpty() && name != Ignore;
}

} // namespace

const QStringList &fieldList()
{
    static const QStringList list = {
        Ignore,        "FirstName",   "MiddleName", "LastName", "Email",       "Address",     "MobileNumber",
        "Organisation", "Sex",        "CountryCode", "Age",     "City",        "State",       "Country",
        "Zip",          "HomePhone",  "OfficePhone", "Fax",     "Birthday",    "Anniversary", "Hobby",
    };
    return list;
}

int FieldIndex(const QString &name)
{
    const int index = int(fieldList().indexOf(name));
    return index >= 1 ? index : -1;
}

QString MappedFieldName(const ColumnMappingRows &mapping, int column)
{
    const QString text = QString::number(column);
    for (const ColumnMappingRow &row : mapping) {
        if (row.column == text)
            return row.field;
    }
    return QString();
}

void SetDefaultMapping(ColumnMappingRows &mapping)
{
    static const char *const defaults[] = {"FirstName", "MiddleName", "LastName",     "Email",
                                           "Address",   "MobileNumber", "Organisation", "Sex"};
    for (int i = 0; i < 8; ++i)
        mapping[i] = {QString::number(i), QString::fromLatin1(defaults[i])};
}

void Reset(ColumnMappingRows &mapping)
{
    mapping.fill({QStringLiteral("-1"), QString()});
}

bool hasField(const ColumnMappingRows &mapping)
{
    for (const ColumnMappingRow &row : mapping) {
        if (!row.field.trimmed().isEmpty())
            return true;
    }
    return false;
}

int prefixMatch(const QString &text)
{
    if (text.isEmpty())
        return -1;
    const QStringList &list = fieldList();
    // An entry's full name picks that entry, though it also begins another
    // ("Country" before "CountryCode").
    const int exact = int(list.indexOf(QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(text)), QRegularExpression::CaseInsensitiveOption)));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

MappingChoice commitChoice(const QString &typed)
{
    const int match = prefixMatch(typed);
    if (match < 0)
        return {typed, -1};
    return {fieldList().at(match), match >= 1 ? match : -1};
}

QString check(const QList<MappingChoice> &rows)
{
    qsizetype mandatory = 0;
    for (const MappingChoice &row : rows) {
        if (row.field == QLatin1String("FirstName") || row.field == QLatin1String("MobileNumber"))
            ++mandatory;
    }
    if (mandatory < 2)
        return QStringLiteral("The First Name and Mobile Number fields are mandatory and have to be mapped to some "
                              "source fields.");
    for (const MappingChoice &row : rows) {
        if (row.index <= 0)
            continue;
        qsizetype same = 0;
        for (const MappingChoice &other : rows) {
            if (other.field.trimmed() == row.field.trimmed())
                ++same;
        }
        if (same > 1)
            return QStringLiteral("A destination field can be mapped to a source field only once.");
    }
    for (qsizetype j = 0; j < rows.size(); ++j) {
        if (inUse(rows.at(j)) && rows.at(j).index < 0)
            return QStringLiteral("Invalid destination field name in row no ") + QString::number(j + 1);
    }
    return QString();
}

ColumnMappingRows compact(const QList<MappingChoice> &rows)
{
    ColumnMappingRows mapping;
    qsizetype k = 0;
    for (qsizetype r = 0; r < rows.size() && k < qsizetype(mapping.size()); ++r) {
        if (rows.at(r).index != -1 && inUse(rows.at(r)))
            mapping[k++] = {QString::number(r), rows.at(r).field};
    }
    return mapping;
}

} // namespace impexp::ColumnMapping
