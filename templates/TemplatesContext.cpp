#include "templates/TemplatesContext.h"

#include "common/ProgramFolder.h"
#include "common/ThreadShared.h"
#include "platform/db/DbConnection.h"
#include "templates/TemplateRepository.h"
#include "util/TextReaders.h"

namespace templates {

namespace {

const QString Source = QStringLiteral("QOVAMsgTemplates");

} // namespace

TemplatesContext::TemplatesContext() = default;

TemplatesContext::~TemplatesContext()
{
    closeConnection();
}

TemplatesContext &TemplatesContext::current()
{
    return ThreadShared<TemplatesContext>::current();
}

void TemplatesContext::acquire()
{
    ThreadShared<TemplatesContext>::acquire();
}

void TemplatesContext::release()
{
    ThreadShared<TemplatesContext>::release();
}

QString TemplatesContext::defaultLogFile()
{
    return programFilePath(QStringLiteral("Template.log"));
}

QString TemplatesContext::logFile() const
{
    return gLogFile.isEmpty() ? defaultLogFile() : gLogFile;
}

void TemplatesContext::writeLog(const QString &line, bool timeStamp) const
{
    gUtility.WriteLog(logFile(), line, timeStamp, true);
}

void TemplatesContext::logError(const ErrorRecord &error, const QString &text, bool showBox) const
{
    gUtility.LogError(logFile(), error, text, showBox, true);
}

int TemplatesContext::showMessage(const QString &text, int style) const
{
    return gUtility.ShowMessage(text, style);
}

TemplateRepository &TemplatesContext::commands() const
{
    if (!gCommands)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"), Source);
    return *gCommands;
}

void TemplatesContext::readRights()
{
    bool ok = false;
    const qint32 id = TextReaders::trimBlanks(gUserID).toInt(&ok);
    if (!ok)
        throw ErrorException(13, QStringLiteral("Type mismatch"), Source);
    const std::optional<QVariant> admin = commands().SelectAdmin(id);
    if (!admin) {
        // No row: no rights, whatever the previous user had.
        gIsAdmin = 0;
        return;
    }
    if (admin->isNull())
        throw ErrorException(94, QStringLiteral("Invalid use of Null"), Source);
    const qint32 value = admin->toInt(&ok);
    if (!ok)
        throw ErrorException(13, QStringLiteral("Type mismatch"), Source);
    gIsAdmin = value;
}

bool TemplatesContext::openConnection(const QString &connectionString, QString *error)
{
    closeConnection();
    auto connection = std::make_unique<DbConnection>();
    if (!connection->open(connectionString)) {
        if (error)
            *error = connection->lastError();
        return false;
    }
    gConnection = std::move(connection);
    gCommands = std::make_unique<TemplateRepository>(*gConnection);
    return true;
}

void TemplatesContext::closeConnection()
{
    gCommands.reset();
    gConnection.reset();
}

} // namespace templates
