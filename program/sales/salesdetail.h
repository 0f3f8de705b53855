#pragma once

#include "saleline.h"
#include "salerecord.h"

#include "shared/ui/productpicktarget.h"
#include "shared/ui/skinneddialog.h"

class SalesForm;

// The consumption editor "修改消费记录": the twin of the new-consumption
// dialog, opened on the stored consumption that CurrentRecordId names. It
// shows the record with its member and lines, recomputes the totals at the
// member's current discount, and saves header and lines back into the record
// it loaded; balances, points, uses, stock and the counter stay as they are.
class SalesDetail : public SkinnedDialog, public ProductPickTarget
{
    Q_OBJECT
public:
    explicit SalesDetail(QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override;

    enum class SaveOutcome {
        Saved,   // written, the dialog closed
        Stopped, // no member chosen, or a number that cannot be kept: nothing written
        Failed,  // the record is gone or the database refused: nothing written, the dialog stays
    };

    // The record this dialog edits, whatever CurrentRecordId holds now.
    qint64 recordId() const { return m_saleId; }

    // Recomputes the four totals from the lines.
    void ChanceTotalMx();
    // The receipt's display width of a text; trims the text it is given.
    int CheckStringLength(QString &text) const;

    void AddPickedProduct(const PickedProduct &product) override;

public slots:
    SaveOutcome save();

private:
    void load();
    void appendEmptyLine();

    SalesForm *m_form;
    qint64 m_saleId = 0;
    QList<SaleLine> m_loadedLines; // as read, for the save to keep
    std::optional<SaleSettlement> m_loadedSettlement; // as shown once loaded

};
