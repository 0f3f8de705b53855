#pragma once

#include "shared/data/sessions/connection.h"
#include "carecheck.h"
#include "carerows.h"

#include "shared/data/names/heldnames.h"


#include "shared/ui/layouttable.h"
#include "shared/ui/skinneddialog.h"

class QComboBox;

// A dialog of member care: the skinned dialog with its controls built from
// a layout table, boxes and captions in 宋体 10.5 points.
class CareDialog : public SkinnedDialog
{
    Q_OBJECT
public:
    CareDialog(const QString &caption, int widthTwips, int heightTwips, const Layout::Table &controls,
               QWidget *parent = nullptr);

    // The caption of a box, right-aligned just left of it.
    static Layout::Control labelBefore(const char *text, int boxLeft, int boxTop, int width = 1200);
    // The magnifier that opens the member picker.
    static Layout::Control memberPicker(const char *name, int left, int top, int width, int height);

protected:
    template<typename T>
    T *control(const char *name) const
    {
        T *c = findChild<T *>(QLatin1String(name));
        Q_ASSERT_X(c, "CareDialog::control", name);
        return c;
    }

    // Shows the message of a check that stopped; true when it passed.
    bool passes(const CareCheck &check);
    // The save could not be written: "保存失败：" and why; the dialog stays.
    void writeFailed(const QString &reason);
    // Says why a record of a member was not appended (the member is gone, or
    // the write failed); true when it was.
    bool inserted(const CareRows::Inserted &written);
    // The record or a list could not be read (`why`, "读取数据失败：…"): the
    // window's opening failed (OpeningReads), so that a form that was never
    // filled is not saved over the record. Nothing when `why` is empty.
    void readFailed(const QString &why);
    // The database in use, for a save; when it cannot be opened the save
    // has failed (and said so) and the connection is invalid.
    Db::Connection databaseForSave();

    // Fills a drop-down list with `entries`, each keeping its key
    // (PickedList), and selects `current` when it is one of them, else
    // nothing.
    static void fillList(QComboBox *list, const QList<HeldNames::Picked> &entries, const QString &current = {});
};
