#pragma once

#include "shared/ui/productpicktarget.h"
#include "shared/ui/skinneddialog.h"

class SalesForm;

// The new-consumption dialog "会员消费": the member (taken from the open
// member detail dialog, else from the record handed over when it names a
// member, or picked), the proposed consumption number, the product lines
// picked from the product list with their totals; its save books the
// consumption, prints the receipt and shows the consumption list.
class SalesAdd : public SkinnedDialog, public ProductPickTarget
{
    Q_OBJECT
public:
    explicit SalesAdd(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    enum class SaveOutcome {
        Saved,   // booked, the dialog closed
        Stopped, // no member chosen, a number that cannot be kept, or a charge
                 // other than shown (the new one is shown): nothing written
        Failed,  // the database refused: nothing written, the dialog keeps its input
    };

    // Recomputes the four totals from the lines.
    void ChanceTotalMx();
    // The receipt's display width of a text; trims the text it is given.
    int CheckStringLength(QString &text) const;
    // The text trimmed, broken after 11 characters when wider than 22.
    QString changLine(const QString &text) const;

    void AddPickedProduct(const PickedProduct &product) override;

    // The remark box's text until the operator enters it.
    static QString remarkHint();

public slots:
    SaveOutcome save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();

    SalesForm *m_form;
    QString m_proposedNumber;
};
