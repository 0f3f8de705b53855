#pragma once

#include <QString>
#include <QStringView>

// A one-line name as the eye reads it, which is how every add or rename
// stores it (an operator, a product, a supplier, an entry of a lookup list,
// a member's name): without the characters the rule for names reads as
// nothing because they show nothing (Unicode's default-ignorable code
// points: zero-width spaces and joiners, direction marks, U+FEFF, soft
// hyphens, variation selectors, tag characters, Hangul fillers), then
// without the blanks around it. A name pasted with them thus stores what it
// shows, and compares exactly with the same name typed.
//
// An emoji stays whole as it shows: the joiner between two pictures of one
// emoji (the family, the rainbow flag), the selector that asks for a picture
// rather than a text glyph (❤️, the keycap 1️⃣) and the tags of a
// subdivision flag are part of the picture the eye sees, and are kept there;
// anywhere else they are dropped.
namespace ShownName {

QString of(QStringView typed);

} // namespace ShownName
