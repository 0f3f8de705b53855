#include "memberprintout.h"

#include "bandpainter.h"
#include "shared/ui/busyindicator.h"
#include "memberprintouts.h"

#include "shared/data/database.h"
#include "shared/ui/messages.h"
#include "shared/ui/windowregistry.h"

#include <QPrinter>

MemberPrintout::MemberPrintout(const Band::Report &report, QWidget *parent)
    : QPrintPreviewDialog(parent)
    , m_report(report)
{
    setWindowTitle(report.caption);
    resize(900, 700);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) { print(printer); });
}

void MemberPrintout::setRows(Band::Rows rows)
{
    m_rows = std::move(rows);
}

bool MemberPrintout::print(QPrinter *printer) const
{
    return BandPainter::print(printer, m_report, m_rows);
}

DataReport1::DataReport1(QWidget *parent)
    : MemberPrintout(MemberPrintouts::labels(), parent)
{
}

DataReport2::DataReport2(QWidget *parent)
    : MemberPrintout(MemberPrintouts::memberList(), parent)
{
}

namespace MemberPrintoutOpeners {
namespace {

using ReadRows = std::optional<Band::Rows> (*)(Db::Connection, const Analysis::Progress &, QString *);

template<typename W>
void open(ReadRows read, const Band::Report &report)
{
    if (WindowRegistry::isOpen<W>()) {
        WindowRegistry::open<W>();
        return;
    }
    QString error;
    std::optional<Band::Rows> rows;
    {
        BusyIndicator busy(nullptr);
        rows = read(Db::inUse(&error), busy.progress(), &error);
    }
    if (!rows) {
        Messages::critical(nullptr, error, report.caption);
        return;
    }
    WindowRegistry::load<W>()->setRows(std::move(*rows));
    WindowRegistry::open<W>();
}

} // namespace

void openLabels()
{
    open<DataReport1>(MemberPrintouts::labelRows, MemberPrintouts::labels());
}

void openList()
{
    open<DataReport2>(MemberPrintouts::listRows, MemberPrintouts::memberList());
}

} // namespace MemberPrintoutOpeners
