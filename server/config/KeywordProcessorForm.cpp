#include "server/config/KeywordProcessorForm.h"

#include "platform/com/ComRegistry.h"
#include "platform/db/DbResultSet.h"

#include <QFileInfo>

KeywordProcessorForm::Partition KeywordProcessorForm::LoadAccounts(DbResultSet accounts)
{
    Partition lists;
    for (accounts.moveFirst(); !accounts.isEof(); accounts.moveNext()) {
        const QString stored = accounts.text(QStringLiteral("BIND_MODE"));
        const QString mode = stored.trimmed().toUpper();
        const Item item{QStringLiteral("AC") + accounts.text(QStringLiteral("ID")),
                        accounts.text(QStringLiteral("NAME")) + QStringLiteral(" (") + stored + QStringLiteral(")")};
        if (mode == QStringLiteral("RECEIVER") || mode == QStringLiteral("TRANSCEIVER"))
            lists.accepting.append(item);
        if (mode == QStringLiteral("TRANSMITTER") || mode == QStringLiteral("TRANSCEIVER"))
            lists.reply.append(item);
    }
    return lists;
}

ValidationResult KeywordProcessorForm::checkKeyword(const QString &typed, const QStringList &listed,
                                                    const CommandOwner &CommandDefined, QString *added)
{
    // The processor matches the first word of a message: blanks around a
    // keyword, or inside it, would never match.
    const QString keyword = typed.trimmed();
    const auto fail = [](const QString &message) {
        return ValidationResult::failed(message, QStringLiteral("txtCommand"));
    };
    if (keyword.isEmpty())
        return fail(QStringLiteral("Please enter the keyword to be added."));
    if (keyword.contains(u' '))
        return fail(QStringLiteral("A keyword must be a single word."));
    if (keyword.contains(u'\''))
        return fail(QStringLiteral("The keyword contains some invalid characters [e.g. ']."));
    for (const QString &item : listed) {
        if (item.compare(keyword, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("This keyword is already added to the list."));
    }
    if (const std::optional<QString> owner = CommandDefined(keyword))
        return fail(QStringLiteral("This keyword is already defined for the keyword processor '") + *owner
                    + QStringLiteral("'."));
    if (listed.size() >= MaxKeywords)
        return fail(QStringLiteral("A single keyword processor can process a maximum of 5 keywords."));
    if (added)
        *added = keyword.toUpper();
    return ValidationResult::passed();
}

bool KeywordProcessorForm::isLibraryFile(const QString &path)
{
    const QString file = path.mid(path.lastIndexOf(u'/') + 1).toLower();
    return file.endsWith(QStringLiteral(".so")) || file.contains(QStringLiteral(".so."));
}

QString KeywordProcessorForm::progIdNote()
{
    return QStringLiteral("Please enter the ProgId for the keyword processor.\r\n\r\nNote : \r\n")
        + QStringLiteral("ProgId is the 'Programmatic Identifier' for the component you are trying ")
        + QStringLiteral("to install. To find out the ProgId, please consult the component ")
        + QStringLiteral("documentation or the component vendor. You can view the ProgIds for all ")
        + QStringLiteral("components installed in your system under the '")
        + QString::fromLatin1(ComRegistry::ComponentsKey) + QStringLiteral("' ")
        + QStringLiteral("key in your system registry.");
}

ValidationResult KeywordProcessorForm::Data_is_Valid(const QString &loadedName, const Lookups &lookups) const
{
    if (txtServiceName.trimmed().isEmpty())
        return ValidationResult::failed(QStringLiteral("Please enter the keyword processor name."),
                                        QStringLiteral("txtServiceName"));
    if (txtLocation.trimmed().isEmpty())
        return ValidationResult::failed(QStringLiteral("Please enter the path to the DLL file."),
                                        QStringLiteral("txtLocation"));
    if (!isLibraryFile(txtLocation))
        return ValidationResult::failed(QStringLiteral("Please select a DLL file."), QStringLiteral("txtLocation"));
    if (!QFileInfo(txtLocation).isFile())
        return ValidationResult::failed(QStringLiteral("The file was not found at the specified location."),
                                        QStringLiteral("txtLocation"));
    if (txtProgId.trimmed().isEmpty())
        return ValidationResult::failed(progIdNote(), QStringLiteral("txtProgId"));
    if (keywords.isEmpty())
        return ValidationResult::failed(
            QStringLiteral("Please enter the keywords that this keyword processor will process."));
    if (acceptingIds.isEmpty())
        return ValidationResult::failed(
            QStringLiteral("You must select some Connections on which the keywords will be accepted."),
            QStringLiteral("lvwInAccount"));
    const QString name = txtServiceName.trimmed();
    if (name.toUpper() != loadedName.toUpper() && lookups.nameInUse(name))
        return ValidationResult::failed(
            QStringLiteral("A keyword processor already exists in this name, please select a different name."),
            QStringLiteral("txtServiceName"));
    return ValidationResult::passed();
}
