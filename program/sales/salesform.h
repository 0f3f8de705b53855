#pragma once

#include "salelinerows.h"
#include "salerecord.h"

#include <QObject>
#include <optional>

class QLineEdit;
class QWidget;
struct MemberCard;
struct PickedProduct;

// Where the controls of a consumption dialog stand, in twips: the entry
// dialog's design; the editor moves a few of them. The frames stand one
// below the other, 105 twips apart, each as tall as its rows.
struct SalesFormDesign
{
    int dateCaptionTop = 480;
    int dateTop = 435;
    int dateHeight = 375;
    int memberTop = 840;        // frame "会员信息"
    QString memberPicker = QStringLiteral("Command5");
    int memberPickerLeft = 2280;
    // The line below the amounts that says what comes off the member's card
    // (LB_KK), and how much taller it makes the frame "本次消费结算"; 0: none.
    int chargeLine = 360;
    QList<int> lineCaptionLefts = {600, 2040, 3480, 4320, 5160, 6000};
    SaleLineColumns lineColumns;

    static constexpr int memberHeight = 1695;
    static constexpr int linesHeight = 2895; // frame "销售产品"
    static constexpr int gap = 105;

    int settlementTop() const { return memberTop + memberHeight + gap; } // frame "本次消费结算"
    int settlementHeight() const { return 1575 + chargeLine; }
    int fieldsTop() const { return settlementTop() + settlementHeight() + gap; } // field1, field2, GK
    int linesTop() const { return fieldsTop() + 360; }
    int commandsTop() const { return linesTop() + linesHeight + gap; } // ckflag, command1, command2
    // The window's outer height: the footer's line runs below the commands.
    int height() const { return commandsTop() + 1290; }
};

// The part that the consumption dialogs share: their controls, made from one
// layout table; the member boxes with the member lookup on every change of
// KH_ID, the member picker and the member's detail on a double-click of
// CustName; the product lines with their picks; the totals.
class SalesForm : public QObject
{
    Q_OBJECT
public:
    SalesForm(QWidget *dialog, const SalesFormDesign &design);

    SaleLineRows &lines() { return *m_lines; }
    QLineEdit *box(const char *name) const;

    // Recomputes the four total boxes from the lines.
    void ChanceTotalMx();
    // Says in LB_KK what the save would take off the member's card and
    // points, as the boxes stand.
    void showCharge();
    // A product picked from the product list into the line named by SelIndex.
    void addPicked(const PickedProduct &product);
    // Shows the member that KH_ID names; a key that names no member shows
    // none. When the database cannot be read it says so and shows no member.
    void lookUpMember();
    // Shows `card` as the member chosen (as a save read him).
    void showMember(const MemberCard &card);
    // Whether a member is shown as chosen.
    bool showsMember() const { return m_memberShown; }
    // Shows no member chosen, and forgets his key.
    void forgetMember();
    // Why the member shown cannot be charged: his type reads as twins
    // (MemberCard::typeProblem()); empty otherwise.
    QString memberProblem() const { return m_memberProblem; }
    // A save's outcome (SaleSaved, SaleEdit::Edited) refusing the member
    // shown for memberProblem(), or nothing: a save goes ahead.
    template <typename Saved>
    std::optional<Saved> memberRefusal() const
    {
        if (m_memberProblem.isEmpty())
            return std::nullopt;
        Saved refused;
        refused.outcome = Saved::Outcome::Refused;
        refused.refusal = m_memberProblem;
        return refused;
    }

    // What the dialog holds, for its save.
    SaleEntry entry() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void style();
    void showNoMember();
    void fillMember(const MemberCard &card, bool isMember);
    void showMemberDetail();

    QWidget *m_dialog;
    SaleLineRows *m_lines = nullptr;
    bool m_memberShown = false;
    QString m_memberProblem; // MemberCard::typeProblem() of the member shown
};
