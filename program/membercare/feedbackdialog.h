#pragma once

#include "caredialog.h"

#include "shared/data/saves/formvalues.h"

class MemberBoxes;

// What the two feedback dialogs share: two columns of captioned boxes, the
// member boxes, the feedback types and products, and the commands command1
// (save) and command3 (close).
class FeedbackDialog : public CareDialog
{
    Q_OBJECT
public:
    // Where the two columns and the rows lie, in twips.
    struct Grid
    {
        int leftBox, rightLabel, rightBox, boxWidth, pickerLeft;
        int firstTop, rowStep, detailsHeight, buttonsLeft;
    };
    enum class Kind { Add, Detail };

    FeedbackDialog(const QString &caption, int widthTwips, int heightTwips, const Grid &grid, Kind kind,
                   QWidget *parent);
    QList<QWidget *> saveButtons() const override;

public slots:
    virtual void save() = 0;

protected:
    // The boxes' values, keyed by control name.
    FormValues values() const;
    // Fills the types and products, selecting the stored ones when listed;
    // why they could not be read, or nothing.
    QString fillLists(const QString &type = {}, const QString &product = {});

    MemberBoxes *m_member;
};
