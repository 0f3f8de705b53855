/*
 * Second step of the member import: maps source columns onto the member boxes and runs the import.
 * One floating field list serves every mapping box. The event filter moves it over the box that
 * gains focus, and a pick is written to the box whose top equals the list's top. Each listing
 * reopens the Access file from the path held by the hidden first step. Start builds a request from
 * MemberImport::boxes, settles an earlier run whose outcome stayed open, then runs
 * MemberImport::run on a worker session and reports through finishImport.
 */
#include "inpordatnex.h"

#include "accessfile.h"
#include "inpordat.h"
#include "memberimport.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>


namespace {

// One mapping box: its object name, its label's caption and its top in layout units.
struct MappingRow
{
    const char *box;
    const char *caption;
    int top;
};

// The mapping boxes from top to bottom; all lie at the same left and have
// one size, and no two share a top, which tells the field list which box
// it serves.
const QList<MappingRow> &mappingRows()
{
    static const QList<MappingRow> rows = {
        {"Text1", "会员姓名：", 960},  {"Text3", "会员编号：", 1320}, {"Text2", "会员地址：", 1680},
        {"Text4", "性别：", 2040},     {"Text5", "电话：", 2400},     {"Text7", "手机：", 2760},
        {"IDCARD", "身份证：", 3120},  {"SR", "生日：", 3480},        {"KRX", "会员分别：", 3840},
        {"bkrq", "办卡日期：", 4200},  {"text6", "到期日期：", 4560}, {"ljxh", "累计消费：", 4920},
        {"ljjf", "累计积分：", 5280},  {"kye", "卡余额：", 5640},     {"Text8", "邮编：", 6000},
        {"Text9", "Email：", 6360},    {"Text10", "备注：", 6720},
    };
    return rows;
}

constexpr int boxLeft = 1560;
constexpr int boxWidth = 1815;
constexpr int boxHeight = 315;

// The order in which a pick looks for the box beneath the field list.
const char *const pickOrder[] = {"bkrq", "Text1", "Text2", "Text3", "Text4", "Text5", "text6", "Text7", "Text8",
                                 "Text9", "Text10", "IDCARD", "SR", "KRX", "ljxh", "ljjf", "kye"};

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = [] {
        Table t = {
            {Label, "Label18", "数据表：", 240, 630, 1260, 300},
            {ComboBox, "Combo2", {}, boxLeft, 600, 2700, boxHeight},
        };
        for (const MappingRow &row : mappingRows()) {
            // Each caption sits 30 below its box's top; the name box at 960 gets its label at 990.
            // Captions have no object name, which is how the constructor finds them to right-align
            // them.
            t.append({Label, {}, QString::fromUtf8(row.caption), 240, row.top + 30, 1260, 300});
            t.append({TextBox, QLatin1String(row.box), {}, boxLeft, row.top, boxWidth, boxHeight});
        }
        // The tick box shares top 5640 with the kye box but starts at 3480, right of that box's
        // end at 1560 + 1815 = 3375.
        t.append({CheckBox, "Check2", "数据库对导", 3480, 5640, 1500, boxHeight});
        t.append({Button, "command1", "开始导入", 420, 7110, 1200, 360});
        t.append({Button, "command2", "上一步", 2280, 7110, 1200, 360});
        t.append({Button, "command3", "关闭", 4140, 7110, 1200, 360});
        // Last, so that it lies above the box it serves.
        t.append({ListBox, "Combo1", {}, boxLeft, mappingRows().first().top, boxWidth, boxHeight});
        return t;
    }();
    return table;
}

QString title()
{
    return QStringLiteral("导入数据");
}

} // namespace

inpordatnex::inpordatnex(QWidget *parent)
    : SkinnedDialog(QStringLiteral("字段映射"), 5760, 8250, "Image1", "Image2", parent)
{
    // No close box, as on the first step; the window closes through its close button, back, or a
    // finished import.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setFont(QFont(QStringLiteral("宋体"), 10.5));
    Layout::build(this, controls());
    findChild<QLabel *>(QStringLiteral("Label18"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tables = findChild<QComboBox *>(QStringLiteral("Combo2"));
    m_tables->setInsertPolicy(QComboBox::NoInsert);
    m_fields = findChild<QComboBox *>(QStringLiteral("Combo1"));
    m_ownFormat = findChild<QCheckBox *>(QStringLiteral("Check2"));
    m_start = findChild<ImageButton *>(QStringLiteral("command1"));
    // Boxes are gathered in pickOrder, and each reports its focus to this dialog's event filter.
    for (const char *name : pickOrder) {
        auto *box = findChild<QLineEdit *>(QLatin1String(name));
        box->installEventFilter(this);
        m_boxes.append(box);
    }
    // Only the captions built from mappingRows lack an object name; Label18 is named and aligned
    // on its own.
    for (QLabel *label : findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->objectName().isEmpty())
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    connect(m_tables, &QComboBox::activated, this, &inpordatnex::listColumns);
    connect(m_fields, &QComboBox::activated, this, &inpordatnex::writePick);
    connect(m_ownFormat, &QCheckBox::clicked, this, &inpordatnex::ownFormatClicked);
    connect(m_start, &ImageButton::clicked, this, &inpordatnex::startImport);
    // %1 is filled with the number of rows done so far.
    m_work = new WindowWork(this, QStringLiteral("正在导入数据，已导入 %1 行…"));
    m_work->setStopping(AsideWork::Stopping::Asks);
    connect(findChild<ImageButton *>(QStringLiteral("command2")), &ImageButton::clicked, this, &inpordatnex::back);
    connect(findChild<ImageButton *>(QStringLiteral("command3")), &ImageButton::clicked, this, &QWidget::close);

    // The field list stays hidden until a mapping box first gains focus.
    listTables();
    m_fields->hide();
}

QString inpordatnex::sourcePath() const
{
    const inpordat *first = WindowRegistry::find<inpordat>();
    return first ? first->sourcePath() : QString();
}

void inpordatnex::listTables()
{
    // The file is opened afresh here, as in listColumns and startImport; no source is kept between
    // calls.
    const auto source = AccessFile::open(sourcePath());
    if (!source) {
        Messages::critical(this, MemberImport::unreadableSource(), title());
        return;
    }
    m_tables->addItems(source->tables());
    // No table is preselected, so columns are listed only once the operator activates one.
    m_tables->setCurrentIndex(-1);
}

void inpordatnex::listColumns()
{
    const QString name = m_tables->currentText();
    const auto source = AccessFile::open(sourcePath());
    // An unreadable file and an unreadable table give different messages; the field list is
    // emptied either way.
    const auto table = source ? source->table(name) : nullptr;
    m_fields->clear();
    if (!table) {
        Messages::critical(this, source ? QStringLiteral("无法读取数据表“%1”").arg(name) : MemberImport::unreadableSource(),
                           title());
        return;
    }
    m_fields->addItems(table->columns());
    // No column shows as picked until the operator chooses one.
    m_fields->setCurrentIndex(-1);
}

bool inpordatnex::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only the mapping boxes move the list; every event still passes to the base filter.
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && m_boxes.contains(box))
            moveFieldList(box);
    }
    return SkinnedDialog::eventFilter(watched, event);
}

void inpordatnex::moveFieldList(QLineEdit *box)
{
    // Over the remarks box the list sits a little to the right.
    const int shift = box->objectName() == QLatin1String("Text10") ? Twips::px(300) : 0;
    m_fields->move(box->x() + shift, box->y());
    // findText gives -1 when the box's text is not a column of the chosen table, and the list then
    // shows no pick.
    m_fields->setCurrentIndex(m_fields->findText(box->text()));
    m_fields->show();
    m_fields->raise();
}

void inpordatnex::writePick()
{
    for (QLineEdit *box : std::as_const(m_boxes)) {
        // The box is matched by vertical position alone, which works because no two mapping boxes
        // share a top.
        if (box->y() == m_fields->y())
            box->setText(m_fields->currentText());
    }
}

void inpordatnex::ownFormatClicked(bool ticked)
{
    // Ticked selects the table named company and fills each box with its own column from
    // MemberImport::boxes, a one-to-one mapping; unticked clears the table and every box.
    m_tables->setCurrentText(ticked ? QStringLiteral("company") : QString());
    for (const MemberImport::Box &box : MemberImport::boxes())
        findChild<QLineEdit *>(box.name)->setText(ticked ? box.column : QString());
}

void inpordatnex::startImport()
{
    // A click while a run is under way does nothing.
    if (m_work->isRunning())
        return;
    // One run at a time from this dialog.
    m_start->setEnabled(false);
    // Held shared so that the worker lambda keeps the source alive after this method returns.
    std::shared_ptr<ImportSource> source = AccessFile::open(sourcePath());
    if (!source) {
        Messages::critical(this, MemberImport::unreadableSource(), title());
        m_start->setEnabled(true);
        return;
    }
    // The request pairs each member column with the source column typed in its box (an empty box
    // gives empty text) and carries the table and the operator's name.
    MemberImport::Request request{m_tables->currentText(), {}, appState().OperatorName};
    for (const MemberImport::Box &box : MemberImport::boxes())
        request.mapping.append({box.column, findChild<QLineEdit *>(box.name)->text()});

    // An earlier run whose outcome was open is found out first.
    MemberImport::Outcome outcome;
    // Stored reports the earlier outcome as this run's; Open re-enables start and starts nothing;
    // None goes on to a new run.
    switch (UnsureSave::findOutEarlier(this, outcome)) {
    case UnsureSave::Earlier::Stored: finishImport(outcome); return;
    case UnsureSave::Earlier::Open: m_start->setEnabled(true); return;
    case UnsureSave::Earlier::None: break;
    }
    struct Ran
    {
        MemberImport::Outcome outcome;
        QList<Db::UnsureCommit> unsure;
    };
    // Away from the window's thread, on a session of its own; a stop is
    // taken between rows, so that the import adds all its rows or none.
    m_work->start<Ran>(
        Db::inUse(),
        [source, request](AsideWork::Control &control) {
            Ran ran;
            QString why;
            // The worker opens its own read-write session; why receives the reason when it cannot
            // be opened.
            const Db::Connection aside = control.open(Db::Access::ReadWrite, &why);
            const Db::UnsureCommits unsure;
            // The callback reports progress and returns false once a stop has been asked, which
            // ends the run.
            ran.outcome = MemberImport::run(aside, *source, request, [&](qint64 done, qint64 total) {
                control.progress(done, total);
                return !control.stopped();
            });
            // When the session never opened and the write failed, the reason becomes a no-database
            // failure with why as its detail.
            if (!aside.isValid() && ran.outcome.status == MemberImport::Status::WriteFailed && !why.isEmpty())
                ran.outcome.reason = Result::failed(Reason::noDatabase(), why).error;
            // The commits gathered by unsure during the run go back to the window's thread with
            // the outcome.
            ran.unsure = unsure.commits();
            return ran;
        },
        [this](Ran ran) {
            // With unsure commits, the outcome is kept pending and the operator is told it is
            // unknown; the next start finds it out through findOutEarlier.
            if (!ran.unsure.isEmpty()) {
                UnsureSave::Pending::keep(this, ran.unsure, ran.outcome);
                UnsureSave::sayUnknown(this, ran.unsure.constFirst().reason, UnsureSave::Pending::of(this)->askable());
                m_start->setEnabled(true);
                return;
            }
            finishImport(ran.outcome);
        });
}

void inpordatnex::finishImport(const MemberImport::Outcome &outcome)
{
    // Any status but Imported is shown as an error, and the dialog stays open for another try.
    if (outcome.status != MemberImport::Status::Imported) {
        Messages::critical(this, MemberImport::message(outcome), title());
        m_start->setEnabled(true);
        return;
    }
    Messages::information(this, MemberImport::message(outcome));
    close();
}

void inpordatnex::closeEvent(QCloseEvent *event)
{
    // An import under way is asked to end first: it then says what it did.
    if (m_work->isRunning()) {
        // The event is ignored, so the window stays open while the work ends.
        m_work->stop();
        event->ignore();
        return;
    }
    SkinnedDialog::closeEvent(event);
}

void inpordatnex::back()
{
    // Going back during a run does nothing.
    if (m_work->isRunning())
        return;
    // Brings back the first step, which still holds its path.
    WindowRegistry::open<inpordat>();
    close();
}

QList<QWidget *> inpordatnex::saveButtons() const
{
    // Only the start button is named among this dialog's save buttons.
    return OpeningReads::named(this, {"command1"});
}
