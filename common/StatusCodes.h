#pragma once

#include <QtGlobal>

// Results of the system's public methods.
namespace StatusCodes {
inline constexpr qint16 Failure = 0;
inline constexpr qint16 Success = 1;
inline constexpr qint16 Rejected = -1;
inline constexpr qint16 Changed = 99;
} // namespace StatusCodes
