/*
 * Edits the shop's print details in a framed dialog of six labelled boxes. `load` fills the boxes
 * from `ShopPrint::load` on the database in use. `save` reads them back in the same order and
 * refuses what `ShopPrint::refusal` objects to. It then writes through `ShopPrint::save` under
 * `UnsureSave::run` and closes only after a successful write. The `boxes` array ties the layout,
 * the font setting, loading and saving to one shared order.
 */
#include "companyset.h"

#include "shopprint.h"

#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/unsuresave.h"

#include <QLineEdit>

namespace {

// Box names, in the order of their rows.
const char *const boxes[] = {"kh_name", "KH_add", "kh_tel", "des1", "des2", "Prtfontsize"};

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once. Row i sits at top 300 + 420·i inside Frame1, with its label 30 lower. For
    // example, the print-size row (i = 5) has its box at 2400 and its label at 2430.
    static const Table table = [] {
        Table t = {{Frame, "Frame1", "使用者信息", 120, 600, 5190, 2850}};
        const char *const labels[] = {"使用者名称：", "使用者地址：", "使用者电话：", "其它说明1：", "其它说明2：", "打印字号："};
        for (int i = 0; i < 6; ++i) {
            const int top = 300 + i * 420;
            t.append({Label, {}, QString::fromUtf8(labels[i]), 120, top + 30, 1260, 300, "Frame1"});
            // The last, the print size, is a figure.
            t.append({i == 5 ? FigureBox : TextBox, QLatin1String(boxes[i]), {}, 1380, top, 3600, 330, "Frame1"});
        }
        t.append({Button, "command2", "保存", 1440, 3570, 1050, 360});
        t.append({Button, "command1", "关闭", 2910, 3570, 1050, 360});
        return t;
    }();
    return table;
}

} // namespace

CompanySet::CompanySet(QWidget *parent)
    : SkinnedDialog(QStringLiteral("打印设置"), 5535, 4830, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    // The font goes on all six boxes, the figure box included.
    for (const char *name : boxes)
        findChild<QLineEdit *>(QLatin1String(name))->setFont(QFont(QStringLiteral("宋体"), 10.5));
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &CompanySet::save);
    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &QWidget::close);
    load();
}

void CompanySet::load()
{
    const ShopPrint::Details details = ShopPrint::load(Db::inUse());
    // Index i here fills `boxes[i]`, so this order must match the box names' order.
    const QString values[] = {details.name, details.address, details.phone, details.line1, details.line2, details.fontSize};
    for (int i = 0; i < 6; ++i)
        findChild<QLineEdit *>(QLatin1String(boxes[i]))->setText(values[i]);
}

bool CompanySet::save()
{
    auto text = [this](int i) { return findChild<QLineEdit *>(QLatin1String(boxes[i]))->text(); };
    // `text(i)` reads `boxes[i]`, so the Details fields come in the same order that `load` uses.
    const ShopPrint::Details details{text(0), text(1), text(2), text(3), text(4), text(5)};
    // A size the receipt cannot print at is refused, never stored to be
    // passed over without a word.
    if (const QString refused = ShopPrint::refusal(details); !refused.isEmpty()) {
        Messages::critical(this, refused, windowTitle());
        return false;
    }
    Result saved;
    // When `UnsureSave::run` returns false, nothing more is said here and the dialog stays open.
    if (!UnsureSave::run(this, saved, [&] { return ShopPrint::save(Db::inUse(), details); }))
        return false;
    if (!saved) {
        Messages::saveFailed(this, saved.error);
        return false;
    }
    // Closing happens only on this path; every refusal or failure above returns false with the
    // dialog still open.
    Messages::information(this, QStringLiteral("设置已生效"));
    close();
    return true;
}

QList<QWidget *> CompanySet::saveButtons() const
{
    return OpeningReads::named(this, {"command2"});
}
