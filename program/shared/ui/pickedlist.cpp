#include "shared/ui/pickedlist.h"

#include <QComboBox>

namespace PickedList {

namespace {

// Marks a box whose entries keep their rows' keys.
const char *const keyed = "pickedListKeys";

} // namespace

void fill(QComboBox *box, const QList<HeldNames::Picked> &rows)
{
    box->setProperty(keyed, true);
    for (const HeldNames::Picked &row : rows)
        box->addItem(row.text, row.key);
}

void fill(QComboBox *box, const QList<HeldNames::Picked> &rows, const QString &current)
{
    box->clear();
    fill(box, rows);
    showStored(box, current);
}

void showStored(QComboBox *box, const QString &stored)
{
    if (stored.isEmpty()) {
        box->setCurrentIndex(-1);
        return;
    }
    // A stored text no entry shows as it is (an entry deleted since, one a
    // fixed list lacks) stays shown, as an entry of its own without a key:
    // a save then writes back what is stored, never an empty box or the
    // list's first entry over it.
    int at = box->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) {
        box->addItem(stored);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

HeldNames::Picked picked(const QComboBox *box)
{
    const int at = box->currentIndex();
    const HeldNames::Picked chosen{at < 0 ? QString() : box->itemText(at), at < 0 ? 0 : box->itemData(at).toLongLong()};
    return chosen.shownAs(box->currentText());
}

Picks picks(const QWidget *form)
{
    Picks out;
    for (const QComboBox *box : form->findChildren<QComboBox *>()) {
        if (box->property(keyed).toBool())
            out.insert(box->objectName(), picked(box));
    }
    return out;
}

} // namespace PickedList
