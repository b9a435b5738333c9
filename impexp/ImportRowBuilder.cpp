#include "impexp/ImportRowBuilder.h"

#include "util/TextReaders.h"
#include "util/clsUtility.h"

#include <QDate>

#include <cmath>
#include <optional>

namespace impexp {

namespace {

// A date field: Null when empty, the date when readable, nullopt when not.
std::optional<QVariant> dateValue(const QString &text)
{
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QDate>());
    const std::optional<QDate> date = TextReaders::readDate(text);
    if (!date)
        return std::nullopt;
    return QVariant(*date);
}

} // namespace

const QStringList &ImportRowBuilder::columns()
{
    static const QStringList list = {"USER_ID", "FNAME",       "MNAME",       "LNAME",    "MOBILENO",    "EMAIL",
                                     "ADDRESS", "ORGANISATION", "FOLDER_ID",  "SEX",      "COUNTRYCODE", "AGE",
                                     "CITY",    "STATE",       "COUNTRY",     "ZIP",      "HOMEPHONE",   "OFFICEPHONE",
                                     "FAX",     "BIRTHDAY",    "ANNIVERSARY", "HOBBY"};
    return list;
}

const QStringList &ImportRowBuilder::fieldNames()
{
    static const QStringList list = {"FirstName", "MiddleName", "LastName", "MobileNumber", "Email",
                                     "Address",   "Organisation", "Sex",    "CountryCode",  "Age",
                                     "City",      "State",      "Country",  "Zip",          "HomePhone",
                                     "OfficePhone", "Fax",      "Birthday", "Anniversary",  "Hobby"};
    return list;
}

QString ImportRowBuilder::withPrefix(const QString &mobile, const QString &prefix, bool onlyIfNotPresent)
{
    if (TextReaders::valLeading(prefix) == 0)
        return mobile;
    if (onlyIfNotPresent && mobile.startsWith(prefix))
        return mobile;
    return prefix + mobile;
}

ImportRow ImportRowBuilder::build(const std::function<QString(const QString &)> &valueOf,
                                  const ImportRowSettings &settings, qint32 recordNo)
{
    // Texts go in as given; an unmapped one as empty text, not Null.
    const auto v = [&](const char *name) {
        const QString text = valueOf(QString::fromLatin1(name));
        return text.isNull() ? QString("") : text;
    };
    ImportRow row;
    row.firstName = v("FirstName");
    const QString readMobile = v("MobileNumber");
    // An empty number stays empty, so the prefix alone is never stored.
    row.mobile = TextReaders::trimBlanks(readMobile).isEmpty()
        ? readMobile
        : withPrefix(readMobile, settings.prefix, settings.onlyIfNotPresent);
    QString email = v("Email");
    if (!clsUtility().ValidateEmail(email))
        email.clear();
    const QString sex = v("Sex").toUpper();
    // Bound wide, so that an age beyond the column is refused by the
    // database rather than wrapped here.
    const double rounded = TextReaders::roundHalfEven(TextReaders::valLeading(v("Age")));
    const QVariant age = std::abs(rounded) < 9.0e18 ? QVariant(qint64(rounded)) : QVariant(rounded);
    const std::optional<QVariant> birthday = dateValue(v("Birthday"));
    const std::optional<QVariant> anniversary = dateValue(v("Anniversary"));
    const QString n = QString::number(recordNo);
    if (!birthday)
        row.rejection = QStringLiteral("QOVAImpExp: Invalid date of birth.") + n;
    else if (!anniversary)
        row.rejection = QStringLiteral("QOVAImpExp: Invalid anniversory date.") + n;
    else if (!sex.isEmpty() && sex != u"M" && sex != u"F")
        row.rejection = QStringLiteral("QOVAImpExp: Invalid gender.") + n;
    else if (!TextReaders::readsAsNumber(row.mobile, false) || row.firstName.trimmed().isEmpty())
        row.rejection = QStringLiteral("QOVAImpExp: Mobile No is not numeric or Contact name is missing at record no ") + n;
    if (!row.accepted())
        return row;
    row.values = {settings.userId, row.firstName, v("MiddleName"), v("LastName"), row.mobile, email,
                  v("Address"), v("Organisation"), settings.folderId, sex, v("CountryCode"), age,
                  v("City"), v("State"), v("Country"), v("Zip"), v("HomePhone"), v("OfficePhone"),
                  v("Fax"), *birthday, *anniversary, v("Hobby")};
    return row;
}

} // namespace impexp
