#include "platform/com/ComRegistry.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const ComRegistry::Registration staticClass("QOVATest.clsStatic", [] {
    auto object = std::make_unique<QObject>();
    object->setObjectName("static");
    return object;
});

// A private registry file and plug-in folder, with the test libraries copied in.
class ComRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("plugins/sub"));
        m_folder = m_root.filePath("plugins");
        m_registryPath = m_root.filePath("registry.reg");
        const QList<std::pair<QString, QString>> files = {
            {TEST_PLUGIN_FILE_GOOD, "good.so"},
            {TEST_PLUGIN_FILE_GOOD, "sub/good.so"},
            {TEST_PLUGIN_FILE_NOFACTORY, "nofactory.so"},
            {TEST_PLUGIN_FILE_WRONGID, "wrongid.so"},
            {TEST_PLUGIN_FILE_WRONGVERSION, "wrongversion.so"},
            {TEST_PLUGIN_FILE_NOOBJECT, "noobject.so"},
        };
        for (const auto &[from, to] : files)
            ASSERT_TRUE(QFile::copy(from, m_folder + "/" + to)) << to.toStdString();
        QFile text(m_folder + "/notalibrary.so");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
    }

    ComRegistry registry() const { return ComRegistry(m_registryPath, m_folder); }
    QStringList tableNames() const
    {
        return RegistryFile(m_registryPath).valueNames(ComRegistry::ComponentsKey);
    }

    QTemporaryDir m_root;
    QString m_folder;
    QString m_registryPath;
};

TEST_F(ComRegistryTest, BuiltInClassesAreCreatedByProgId)
{
    ASSERT_TRUE(ComRegistry::registerClass("QOVATest.clsBuiltIn", [] {
        auto object = std::make_unique<QObject>();
        object->setObjectName("built in");
        return object;
    }));
    ComRegistry com = registry();

    QString error;
    auto object = com.create("qovatest.CLSBUILTIN", &error); // ProgIDs ignore case
    ASSERT_NE(object, nullptr) << error.toStdString();
    EXPECT_EQ(object->objectName(), "built in");
    EXPECT_TRUE(com.canCreate("QOVATest.clsBuiltIn"));
    EXPECT_TRUE(ComRegistry::isBuiltIn("QOVATest.clsStatic"));
    auto typed = com.createAs<QObject>("QOVATest.clsStatic");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->objectName(), "static");

    ASSERT_TRUE(ComRegistry::registerClass("QOVATest.clsBroken", []() -> std::unique_ptr<QObject> {
        throw std::runtime_error("no database");
    }));
    struct Case {
        QString progId;
        QString error;
    };
    const Case refused[] = {
        {"QOVATest.clsNothing", "The ProgID \"QOVATest.clsNothing\" is not registered."},
        {"", "No ProgID was given."},
        {"QOVATest.clsBroken", "The class \"QOVATest.clsBroken\" could not be created: no database"},
    };
    for (const Case &c : refused) {
        error.clear();
        EXPECT_EQ(com.create(c.progId, &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(com.canCreate(c.progId));
    }

    EXPECT_TRUE(ComRegistry::unregisterClass("QOVATest.clsBuiltIn"));
    EXPECT_FALSE(com.canCreate("QOVATest.clsBuiltIn"));
    ComRegistry::unregisterClass("QOVATest.clsBroken");
}

TEST_F(ComRegistryTest, GoodLibraryRegistersCreatesAndUnregisters)
{
    ComRegistry com = registry();
    EXPECT_FALSE(com.canCreate("QovaTest.CGood"));

    QString error;
    QStringList progIds;
    ASSERT_TRUE(com.registerLibrary("good.so", &error, &progIds)) << error.toStdString();
    EXPECT_EQ(progIds, (QStringList{"QovaTest.CGood", "QovaTest.Properties"}));
    EXPECT_EQ(tableNames(), progIds);
    EXPECT_EQ(com.libraryOf("QovaTest.CGood"), "good.so");

    // Created by name and called by member name, as the worker does.
    auto plugin = com.create("QovaTest.CGood", &error);
    ASSERT_NE(plugin, nullptr) << error.toStdString();
    int processed = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(plugin.get(), "ProcMain", Q_RETURN_ARG(int, processed),
                                          Q_ARG(QString, "+4917"), Q_ARG(QString, "INFO"), Q_ARG(QString, "12")));
    EXPECT_EQ(processed, 1);
    EXPECT_TRUE(com.canCreate("QovaTest.Properties"));
    plugin.reset();

    ASSERT_TRUE(com.unregisterLibrary("good.so", &error)) << error.toStdString();
    EXPECT_TRUE(tableNames().isEmpty());
    EXPECT_FALSE(com.canCreate("QovaTest.CGood"));
    EXPECT_FALSE(com.canCreate("QovaTest.Properties"));
    EXPECT_FALSE(com.unregisterLibrary("good.so", &error));
    EXPECT_EQ(error, "No ProgID of the library \"good.so\" is registered.");

    // An absolute path inside the folder is kept relative; a subfolder is fine.
    ASSERT_TRUE(com.registerLibrary(m_folder + "/sub/good.so", &error)) << error.toStdString();
    EXPECT_EQ(com.libraryOf("QovaTest.CGood"), "sub/good.so");
    EXPECT_TRUE(com.canCreate("QovaTest.CGood"));
    ASSERT_TRUE(com.unregisterLibrary(m_folder + "/sub/good.so", &error)) << error.toStdString();
    EXPECT_TRUE(tableNames().isEmpty());
}

TEST_F(ComRegistryTest, LibrariesBreakingTheContractAreRefused)
{
    struct Case {
        QString file;
        QString error;
    };
    const QString f = m_folder;
    const Case cases[] = {
        {"nofactory.so", QString("The library \"%1/nofactory.so\" exports no factory (qovaPluginCreate).").arg(f)},
        {"wrongid.so", QString("The library \"%1/wrongid.so\" has the interface id \"OTHER.ComponentLibrary\"; "
                               "\"ORVANTE.ComponentLibrary\" is expected.")
                           .arg(f)},
        {"wrongversion.so",
         QString("The library \"%1/wrongversion.so\" has the interface version 2; version 1 is expected.").arg(f)},
        {"noobject.so",
         QString("The library \"%1/noobject.so\" created no object for the ProgID \"QovaTest.Properties\".").arg(f)},
        {"notalibrary.so", QString("The library \"%1/notalibrary.so\" could not be loaded: ").arg(f)},
    };
    ComRegistry com = registry();
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(com.registerLibrary(c.file, &error)) << c.file.toStdString();
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_TRUE(tableNames().isEmpty()) << c.file.toStdString();
        EXPECT_FALSE(com.canCreate("QovaTest.CGood")) << c.file.toStdString();
    }
}

TEST_F(ComRegistryTest, LibrariesOutsideThePluginFolderAreRefused)
{
    const QString outsideCopy = m_root.filePath("good.so");
    ASSERT_TRUE(QFile::copy(TEST_PLUGIN_FILE_GOOD, outsideCopy));
    ASSERT_TRUE(QFile::link(outsideCopy, m_folder + "/link.so"));
    ASSERT_TRUE(QFile::link(m_folder + "/good.so", m_folder + "/inside-link.so"));

    struct Case {
        QString path;
        QString error;
    };
    const QString f = m_folder;
    const Case cases[] = {
        {TEST_PLUGIN_FILE_GOOD,
         QString("The library \"%1\" lies outside the plug-in folder \"%2\".").arg(TEST_PLUGIN_FILE_GOOD, f)},
        {outsideCopy, QString("The library \"%1\" lies outside the plug-in folder \"%2\".").arg(outsideCopy, f)},
        {"../good.so", QString("The library path \"../good.so\" contains \"..\"; libraries are loaded only from the "
                               "plug-in folder \"%1\".")
                           .arg(f)},
        {f + "/sub/../good.so", QString("The library path \"%1/sub/../good.so\" contains \"..\"; libraries are "
                                        "loaded only from the plug-in folder \"%1\".")
                                    .arg(f)},
        {"link.so",
         QString("The library \"link.so\" is a link that leads outside the plug-in folder \"%1\".").arg(f)},
        {"missing.so", QString("The library \"%1/missing.so\" does not exist.").arg(f)},
        {"sub", "The library \"sub\" is not a file."},
        {"", "No library file was given."},
    };
    ComRegistry com = registry();
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(com.registerLibrary(c.path, &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(tableNames().isEmpty());

    // A link that stays inside the folder is fine.
    QString error;
    EXPECT_TRUE(com.registerLibrary("inside-link.so", &error)) << error.toStdString();

    // A table entry edited by hand to point out of the folder is not loaded.
    RegistryFile table(m_registryPath);
    for (const QString &entry : {QString("../good.so"), outsideCopy, QString("link.so")}) {
        ASSERT_TRUE(table.setValue(ComRegistry::ComponentsKey, "QovaTest.CGood", RegistryValue::fromString(entry)));
        error.clear();
        EXPECT_EQ(com.create("QovaTest.CGood", &error), nullptr) << entry.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }

    // No plug-in folder at all.
    ComRegistry noFolder(m_registryPath, m_root.filePath("absent"));
    EXPECT_FALSE(noFolder.registerLibrary("good.so", &error));
    EXPECT_EQ(error, QString("The plug-in folder \"%1\" does not exist.").arg(m_root.filePath("absent")));
}

TEST_F(ComRegistryTest, PluginFolderComesFromTheEnvironmentTheRegistryOrTheProgramFolder)
{
    const QByteArray savedDir = qgetenv(ComRegistry::PluginFolderVariable);
    const QByteArray savedHome = qgetenv("QOVA_HOME");
    qunsetenv(ComRegistry::PluginFolderVariable);
    qputenv("QOVA_HOME", m_root.path().toLocal8Bit());

    ComRegistry com(m_registryPath);
    EXPECT_EQ(com.pluginFolder(), m_root.filePath("plugins"));

    const QString configured = m_root.filePath("configured");
    ASSERT_TRUE(RegistryFile(m_registryPath)
                    .setValue(ComRegistry::SettingsKey, ComRegistry::PluginFolderValue,
                              RegistryValue::fromString(configured)));
    EXPECT_EQ(com.pluginFolder(), configured);

    const QString fromEnvironment = m_root.filePath("env");
    qputenv(ComRegistry::PluginFolderVariable, fromEnvironment.toLocal8Bit());
    EXPECT_EQ(com.pluginFolder(), fromEnvironment);
    EXPECT_EQ(ComRegistry(m_registryPath, m_folder).pluginFolder(), m_folder); // given explicitly

    // The default folder is where registration looks.
    qunsetenv(ComRegistry::PluginFolderVariable);
    RegistryFile(m_registryPath).removeValue(ComRegistry::SettingsKey, ComRegistry::PluginFolderValue);
    QString error;
    EXPECT_TRUE(com.registerLibrary("good.so", &error)) << error.toStdString();

    if (savedDir.isNull())
        qunsetenv(ComRegistry::PluginFolderVariable);
    else
        qputenv(ComRegistry::PluginFolderVariable, savedDir);
    if (savedHome.isNull())
        qunsetenv("QOVA_HOME");
    else
        qputenv("QOVA_HOME", savedHome);
}

} // namespace
