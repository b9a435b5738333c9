#pragma once

#include <Qt>

// Where the console's tree nodes and list items keep their node key and tag.
namespace ConsoleItemData {
constexpr int KeyRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
} // namespace ConsoleItemData
