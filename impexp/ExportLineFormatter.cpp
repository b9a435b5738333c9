#include "impexp/ExportLineFormatter.h"

#include "common/DelimitedText.h"

namespace impexp::ExportLineFormatter {

const QStringList &columns()
{
    static const QStringList list = {"FNAME",   "MNAME",    "LNAME",        "EMAIL",
                                     "ADDRESS", "MOBILENO", "ORGANISATION", "SEX"};
    return list;
}

QString line(const QVariantList &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &value : values)
        texts << (value.isNull() ? QString() : value.toString());
    return DelimitedText::join(texts, u',', DelimitedText::Quoting::NonEmpty);
}

} // namespace impexp::ExportLineFormatter
