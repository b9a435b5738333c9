#pragma once

#include <QtGlobal>

namespace impexp {

// The component's published enumerations, as callers pass them.
enum RunApplicationAt : qint32 { RuntAtClient = 0, RuntAtServer = 1 };
enum UserType : qint32 { GeneralUser = 0, Administrator = 1 };
enum ImportToType : qint32 { SharedFolder = 0, SharedGroup = 1, LocalFolder = 2, LocalGroup = 3 };

} // namespace impexp
