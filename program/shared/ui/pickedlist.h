#pragma once

#include "shared/data/saves/pickednames.h"

#include <QList>

class QComboBox;
class QWidget;

// A drop-down list offering the rows of a list (a member type, a supplier,
// a product): each entry shows its row's name and keeps its row's key, so
// that what the operator picks is kept by key as well as by its text
// (HeldNames::Picked), and a save finds it again by that key.
namespace PickedList {

// Fills `box` with `rows` after what it holds, as addItems() does (an empty
// box then shows the first).
void fill(QComboBox *box, const QList<HeldNames::Picked> &rows);
// Fills `box` with `rows` alone, selecting the entry named exactly
// `current` (showStored()).
void fill(QComboBox *box, const QList<HeldNames::Picked> &rows, const QString &current);

// Selects the entry that is exactly `stored`; a stored text no entry is
// becomes an entry of its own, without a key, so that it stays shown and a
// save writes it back as it is. None selected for an empty one.
void showStored(QComboBox *box, const QString &stored);

// What `box` holds: its text, with the key of the entry chosen while the
// text is that entry's name; without a key for a text typed into it.
HeldNames::Picked picked(const QComboBox *box);
// What each box of `form` filled by fill() holds, by its object name.
Picks picks(const QWidget *form);

} // namespace PickedList
