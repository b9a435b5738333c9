#pragma once

class QWidget;

namespace templates {

// An editor box the user may read but not change: read-only, in the
// button-face colour. Line edits and plain text edits.
void showReadOnly(QWidget &box);

// Design sizes are in twips, 15 to a pixel.
constexpr int pixels(int twips)
{
    return twips / 15;
}

} // namespace templates
