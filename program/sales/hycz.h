#pragma once

#include "shared/ui/skinneddialog.h"

class QComboBox;
class QLineEdit;

// The recharge dialog "会员充值": tops up a member's card (the member of the
// open member detail dialog, or one picked) with money, a bonus, a count
// card's uses and bonus uses, bonus points, the card kind and a new expiry
// date. Its save checks every number, writes the recharge and the member in
// one transaction, says "充值成功！" and closes.
class HYCZ : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit HYCZ(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    enum class SaveOutcome {
        Saved,   // written, the dialog closed
        Stopped, // a check refused: nothing written
        Failed,  // the member is gone or the database refused: nothing written
    };

public slots:
    SaveOutcome save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    // Shows the count boxes for a count card, the bonus amount for the others.
    void showBoxesOfCardKind();
    void openMember();
    QLineEdit *box(const char *name) const;

    QComboBox *m_cardKind;
};
