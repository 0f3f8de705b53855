#pragma once

#include "shared/ui/skinneddialog.h"

class QLabel;
class QLineEdit;

// The pop-up for a caller whose number belongs to no member: the number, the
// time and the phone area of the call, kept on top of the other windows. It
// offers to create a member with the number, or to add the number to a member
// picked from the member list. Every such call opens a form of its own, which
// keeps its own caller's number whatever calls come after.
class KvNewNo : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit KvNewNo(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    // The caller's number as the banner ended up with it (a mobile number
    // dialled with a leading 0 loses it), which the new-member dialog takes.
    void setPhoneId(const QString &phoneId) { m_phoneId = phoneId; }
    QString number() const { return m_number; }

public slots:
    // Image1: the new-member dialog, with this caller's number.
    void createMember();
    // Image7: the member detail window of the member handed over last.
    void showMemberDetail();
    // Image4: the number joins the telephone numbers of the member in KH_ID.
    void addNumberToMember();
    // Opens the member picker, whose choice lands in KH_ID.
    void OpenMemberPicker();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void takePickedMember(qint64 memberId, const QString &name);

    QString m_number;
    QString m_phoneId;
    QLineEdit *m_memberKey = nullptr;
    bool m_placed = false;
};
