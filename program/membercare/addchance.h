#pragma once

#include "caredialog.h"

class MemberBoxes;

// The new points-exchange dialog: a member (from a shown member detail
// dialog or the member picker) spends points on a gift; the member's points
// are lowered and the points-exchange list shown.
class AddChance : public CareDialog
{
    Q_OBJECT
public:
    explicit AddChance(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

public slots:
    void save();

private:
    MemberBoxes *m_member;
};
