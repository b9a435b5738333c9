#pragma once

#include <QString>

// The folder that holds the logs and the system's own files: the environment
// variable QOVA_HOME when it is set and not empty, else the folder of the
// running executable. Always an absolute path without a trailing separator.
QString programFolder();

// fileName inside the program folder. The name is appended as given; a name
// built from a record name must go through SafeFileName first.
QString programFilePath(const QString &fileName);
