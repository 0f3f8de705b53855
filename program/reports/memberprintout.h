#pragma once

#include "analysisoutcome.h"
#include "bandlayout.h"

#include "shared/data/sessions/connection.h"
#include "shared/ui/openingreads.h"

#include <QPageLayout>
#include <QWidget>

#include <memory>
#include <optional>

class PageView;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class ShownRun;
class WindowWork;

// The print preview of a member printout; the operator pages through it and
// prints from it. It opens at once; every member is read, and the pages laid
// out, away from the window's thread, and the pages show as they are asked
// for, however many thousands there are. Printing, too, is done away from
// the window: the box says how many pages went out and stops it.
class MemberPrintout : public QWidget, public OpeningReads::Window
{
    Q_OBJECT
public:
    // A printout stores nothing.
    QList<QWidget *> saveButtons() const override { return {}; }
    const Band::Report &report() const { return m_report; }
    const Band::Rows &rows() const { return *m_rows; }
    void setRows(Band::Rows rows);

    // Reads every member and shows the pages; a member table that cannot be
    // read is said, and the window closes, as it does when stopped.
    void readRows();
    WindowWork *work() const { return m_work; }

    // Prints every page on `printer`.
    bool print(QPrinter *printer) const;
    // Asks for a printer, then prints on it away from the window's thread.
    void printChosen();

    int pageCount() const { return int(m_pages ? m_pages->size() : 0); }
    // The page shown, from 0.
    int currentPage() const { return m_current; }
    void showPage(int page);

protected:
    using ReadRows = std::optional<Band::Rows> (*)(Db::Connection, const Analysis::Progress &, QString *);
    MemberPrintout(const Band::Report &report, ReadRows read, QWidget *parent);

    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPages(std::shared_ptr<const Band::Rows> rows, std::shared_ptr<const QList<Band::Page>> pages);
    void zoomBy(double factor);
    void fitWidth();

    const Band::Report &m_report;
    ReadRows m_read;
    std::shared_ptr<const Band::Rows> m_rows;
    std::shared_ptr<const QList<Band::Page>> m_pages;
    QPageLayout m_layout; // the paper the pages are laid out for
    int m_current = 0;
    bool m_reading = false; // the members are being read
    WindowWork *m_work;
    ShownRun *m_shown;
    PageView *m_view;
    QScrollArea *m_scroll;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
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
// Brings the open printout forward, or opens it and reads every member.
void openLabels();
void openList();
} // namespace MemberPrintoutOpeners
