#include "processor/KeywordManager.h"

// Filled in once the keyword processing manager's server is part of the build.
std::unique_ptr<KeywordManager> KeywordManager::create(QString *error)
{
    if (error)
        *error = QStringLiteral("The keyword processing manager server is not available.");
    return nullptr;
}
