#pragma once

#include "bandlayout.h"

#include "shared/ui/openingreads.h"

#include <QPrintPreviewDialog>

// The print preview of a member printout; the operator pages through it and
// prints from it. The rows are read when the printout is opened.
class MemberPrintout : public QPrintPreviewDialog, public OpeningReads::Window
{
    Q_OBJECT
public:
    // A printout stores nothing.
    QList<QWidget *> saveButtons() const override { return {}; }
    const Band::Report &report() const { return m_report; }
    const Band::Rows &rows() const { return m_rows; }
    void setRows(Band::Rows rows);

    // Prints every page on `printer`; the preview calls it for its pages.
    bool print(QPrinter *printer) const;

protected:
    MemberPrintout(const Band::Report &report, QWidget *parent);

private:
    const Band::Report &m_report;
    Band::Rows m_rows;
};

// The address labels "标签打印".
class DataReport1 : public MemberPrintout
{
    Q_OBJECT
public:
    explicit DataReport1(QWidget *parent = nullptr);
};

// The member list "列表打印".
class DataReport2 : public MemberPrintout
{
    Q_OBJECT
public:
    explicit DataReport2(QWidget *parent = nullptr);
};

namespace MemberPrintoutOpeners {
// Brings the open printout forward, or reads every member and opens it. A
// member table that cannot be read is reported instead.
void openLabels();
void openList();
} // namespace MemberPrintoutOpeners
