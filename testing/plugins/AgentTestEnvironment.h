#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The surroundings of an agent test: a temporary program folder (QOVA_HOME),
// registry file (QOVA_REGISTRY) and plug-in folder (QOVA_PLUGIN_DIR), short
// timer periods (one period unit = unitMs), and helpers to install the test
// plug-ins. The previous environment comes back when the object goes.
class AgentTestEnvironment
{
public:
    explicit AgentTestEnvironment(int unitMs = 10);
    ~AgentTestEnvironment();
    AgentTestEnvironment(const AgentTestEnvironment &) = delete;
    AgentTestEnvironment &operator=(const AgentTestEnvironment &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString home() const;
    QString pluginFolder() const;
    QString registryPath() const;

    // Copies a library into the plug-in folder (as fileName when given) and
    // writes the ProgIDs (the library's metadata list when empty) into the
    // component table, without loading it.
    bool installPlugin(const QString &libraryFile, const QString &fileName = QString(),
                       const QStringList &progIds = QStringList());
    // Writes one component table entry as given (any path).
    bool registerEntry(const QString &progId, const QString &libraryPath);

    // The server database settings (ConParam in hex form, DBType).
    bool setServerDatabase(const QString &connectionString, const QString &dbType = QStringLiteral("MYSQL"));
    // KeywordProcessTimeout and KeywordStopTimeout, in period units.
    bool setTimeouts(int processUnits, int stopUnits);
    // Opens the TestAgent latch of a WAIT token.
    bool releaseLatch(const QString &token) const;
    // Makes every later TestAgent.InitHolds Init wait for the latch of token.
    bool holdInit(const QString &token) const;
    bool markerExists(const QString &name) const; // a refused library ran code

    // The text of a log file written with rotation (its "[01]" file).
    static QString readLog(const QString &logFile);

    static QString testAgentFile();
    static QString wrongIdFile();
    static QString version2File();
    static QString postOutsideProgram();

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldRegistry, m_oldPlugins;
    int m_oldUnit;
};
