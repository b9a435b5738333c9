#include "common/SecretMask.h"

#include <gtest/gtest.h>

TEST(SecretMask, MasksPasswordValuesOnly)
{
    struct Case {
        const char *label;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"OLE DB", QStringLiteral("Provider=SQLOLEDB.1;Password=s3cr;User ID=sa"),
         QStringLiteral("Provider=SQLOLEDB.1;Password=***;User ID=sa")},
        {"ODBC with braces", QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=h;PWD={a;b};PORT=1"),
         QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=h;PWD=***;PORT=1")},
        {"lower case keys", QStringLiteral("provider=x;password=abc;pwd=def;uid=u"),
         QStringLiteral("provider=x;password=***;pwd=***;uid=u")},
        {"mixed case", QStringLiteral("pAsSwOrD=abc;Pwd=d"), QStringLiteral("pAsSwOrD=***;Pwd=***")},
        {"blanks around key", QStringLiteral("Data Source=h;  Password =abc ;User ID=u"),
         QStringLiteral("Data Source=h;  Password =***;User ID=u")},
        {"no password", QStringLiteral("Provider=VFPOLEDB.1;Data Source=/srv/data;Persist Security Info=False"),
         QStringLiteral("Provider=VFPOLEDB.1;Data Source=/srv/data;Persist Security Info=False")},
        {"password last", QStringLiteral("User ID=sa;Password=s3cr"), QStringLiteral("User ID=sa;Password=***")},
        {"password first", QStringLiteral("PWD=x;SERVER=h"), QStringLiteral("PWD=***;SERVER=h")},
        {"trailing separator", QStringLiteral("PWD=x;"), QStringLiteral("PWD=***;")},
        {"empty value", QStringLiteral("UID=u;PWD=;PORT=1"), QStringLiteral("UID=u;PWD=***;PORT=1")},
        {"value with =", QStringLiteral("Password=a=b;X=1"), QStringLiteral("Password=***;X=1")},
        {"escaped brace", QStringLiteral("PWD={a}};b};PORT=1"), QStringLiteral("PWD=***;PORT=1")},
        {"blank before brace", QStringLiteral("PWD= {a;b};X=1"), QStringLiteral("PWD=***;X=1")},
        {"unclosed brace", QStringLiteral("UID=u;PWD={abc;PORT=1"), QStringLiteral("UID=u;PWD=***")},
        {"double quotes", QStringLiteral("Password=\"a;\"\"b\";User ID=sa"),
         QStringLiteral("Password=***;User ID=sa")},
        {"single quotes", QStringLiteral("Password='a;b';User ID=sa"), QStringLiteral("Password=***;User ID=sa")},
        {"similar keys", QStringLiteral("PasswordX=1;MyPWD=2;Pass=3;PWD2=4"),
         QStringLiteral("PasswordX=1;MyPWD=2;Pass=3;PWD2=4")},
        {"key text inside a braced value", QStringLiteral("Driver={x;PWD=y};SERVER=h"),
         QStringLiteral("Driver={x;PWD=y};SERVER=h")},
        {"unclosed brace before the password",
         QStringLiteral("Driver={MySQL;SERVER=h;PWD=zz;PORT=1"),
         QStringLiteral("Driver={MySQL;SERVER=h;PWD=***;PORT=1")},
        {"inside a log line", QStringLiteral("Cannot open Driver={MySQL};SERVER=h;PWD=zz (error 2003)"),
         QStringLiteral("Cannot open Driver={MySQL};SERVER=h;PWD=***")},
        {"parts without values", QStringLiteral("a;;b;Password=x;;c"), QStringLiteral("a;;b;Password=***;;c")},
        {"no connection string", QStringLiteral("QOVAPostman: started"), QStringLiteral("QOVAPostman: started")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskSecrets(c.text), c.expected) << c.label;
}
