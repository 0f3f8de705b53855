#pragma once

#include <QFont>

// The font the consumption windows and the receipt are designed in: "宋体"
// where it is installed; elsewhere a fixed-pitch Chinese font in its place
// (Latin letters one column, Chinese characters two), so that the receipt's
// columns line up; failing that, whatever the font substitution makes of the
// name.
namespace SongTi {

// At `pointSize` (0: the size a new font has), for the printed receipt.
QFont font(double pointSize = 0);

// For the windows: where the stand-in's letters are wider than 宋体's (half
// a character of the size), a size small enough that a box holds as many
// letters as the design gave it room for.
QFont screenFont(double pointSize);

} // namespace SongTi
