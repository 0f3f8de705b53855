/*
 * Manages operators: a grid lists them, and the boxes beside it show the chosen one's name,
 * permission flags and record scope. Moving the grid's current row calls `showCurrentOperator`,
 * which loads that operator through `Operators::byId`. New and Modify both build an
 * `Operators::Input` from the boxes and pass a save step to `saveOperator`. That method settles
 * any earlier unsure save, runs the step, reports the result, follows a rename and rereads the
 * grid. Delete asks first, then removes the current row's operator by id. Check-box object names
 * double as the flag keys read and written here.
 */
#include "frmusermanage.h"

#include "operators.h"
#include "passwordbox.h"

#include "shared/data/sessions/database.h"
#include "shared/data/state/rights.h"
#include "shared/data/aside/snapshotmodel.h"
#include "shared/data/names/textfold.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/twips.h"
#include "shared/ui/unsuresave.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// The flag check boxes, eight rows of two: column and caption.
const QList<QPair<const char *, const char *>> &flagBoxes()
{
    // Sixteen pairs of column and caption. The column name also becomes the check box's object
    // name, which `showCurrentOperator` and `input` look the boxes up by.
    static const QList<QPair<const char *, const char *>> boxes = {
        {"e_cust", "修改客户"},   {"d_cust", "删除客户"},       {"e_acti", "修改交往"},   {"d_acti", "删除交往"},
        {"e_conn", "修改积分兑换"}, {"d_conn", "删除兑换记录"}, {"e_chan", "修改充值"},   {"d_chan", "删除充值"},
        {"e_sals", "修改消费"},   {"d_sals", "删除消费"},       {"e_serv", "修改反馈"},   {"d_serv", "删除反馈"},
        {"b_rept", "浏览报表"},   {"b_work", "修改客户财务"},   {"b_hist", "浏览附件"},   {"a_conn", "播放/删除录音"},
    };
    return boxes;
}

// The scope options Option1(0..2) stand for Uright "1", "2", "3".
const char *const scopeCaptions[] = {"全部", "本人及公开", "本人"};

const Layout::Table &controls()
{
    using namespace Layout;
    // Built once. Even-indexed flags go in the left column (x 180) and odd ones in the right (x
    // 2520), two per row at 270 + 285·(i/2). For example, i = 15 sits at x 2520, top 2265.
    static const Table table = [] {
        Table t = {
            {Grid, "DataGrid1", {}, 120, 600, 2160, 4500},
            {Label, {}, "用户名：", 2430, 630, 900, 300},
            {TextBox, "User_name", {}, 3330, 600, 2100, 330},
            {Label, {}, "密码：", 2430, 1020, 900, 300},
            {TextBox, "User_pwd", {}, 3330, 990, 2100, 330},
            {Frame, "Frame1", "操作权限", 2430, 1410, 4920, 2640},
        };
        for (int i = 0; i < flagBoxes().size(); ++i) {
            const auto &[column, caption] = flagBoxes().at(i);
            t.append({CheckBox, QLatin1String(column), QString::fromUtf8(caption), i % 2 ? 2520 : 180,
                      270 + (i / 2) * 285, 2220, 285, "Frame1"});
        }
        t.append({Frame, "Frame2", "记录权限", 2430, 4110, 4920, 660});
        // Three scope options, 1560 apart, named by `arrayName` from Option1 and the index.
        for (int i = 0; i < 3; ++i)
            t.append({OptionButton, arrayName(QStringLiteral("Option1"), i), QString::fromUtf8(scopeCaptions[i]),
                      180 + i * 1560, 270, 1500, 300, "Frame2"});
        t.append({Button, "command4", "删除", 675, 5190, 1050, 360});
        t.append({Button, "command1", "新建", 2880, 5190, 1050, 360});
        t.append({Button, "command3", "修改", 4170, 5190, 1050, 360});
        t.append({Button, "command2", "关闭", 5460, 5190, 1050, 360});
        return t;
    }();
    return table;
}

QRadioButton *scopeOption(const QWidget *dialog, int i)
{
    // Builds the same `arrayName` name the layout used, so index 0..2 finds the matching option.
    return dialog->findChild<QRadioButton *>(Layout::arrayName(QStringLiteral("Option1"), i));
}

} // namespace

frmUserManage::frmUserManage(QWidget *parent)
    : SkinnedDialog(QStringLiteral("用户管理"), 7590, 6450, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_grid = findChild<QTableView *>(QStringLiteral("DataGrid1"));
    m_model = new SnapshotModel(this);
    sayListReadFailures(m_model, this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Row height is converted to pixels through `Twips::px`, as the name column's width is in
    // `DataGridFresh`.
    m_grid->verticalHeader()->setDefaultSectionSize(Twips::px(300));
    m_name = findChild<QLineEdit *>(QStringLiteral("User_name"));
    m_password = findChild<QLineEdit *>(QStringLiteral("User_pwd"));
    PasswordBox::mask(m_password, QLatin1Char('*'));
    // The first scope starts checked. The options share Frame2 as parent and, as radio buttons,
    // are exclusive by default.
    scopeOption(this, 0)->setChecked(true);

    // Choosing a row in the grid is the only thing that loads an operator into the boxes.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmUserManage::showCurrentOperator);
    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };
    connect(button("command1"), &ImageButton::clicked, this, &frmUserManage::addOperator);
    connect(button("command3"), &ImageButton::clicked, this, &frmUserManage::modifyOperator);
    connect(button("command4"), &ImageButton::clicked, this, &frmUserManage::deleteOperator);
    connect(button("command2"), &ImageButton::clicked, this, &QWidget::close);

    DataGridFresh();
    // The list takes no current row until the operator picks one.
    m_name->setFocus();
}

void frmUserManage::DataGridFresh()
{
    // Headers and the hidden id column are set after every read.
    readListOrSay(m_model, Operators::listQuery(), this);
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("id"));
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("用户名称"));
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnWidth(1, Twips::px(1500));
}

qint64 frmUserManage::currentId() const
{
    const QModelIndex current = m_grid->currentIndex();
    // With no current row the id is 0, which is what `byId` and `remove` then receive.
    return current.isValid() ? m_model->keyAt(current.row()) : 0;
}

void frmUserManage::showCurrentOperator()
{
    // The password box is cleared even when no operator is found. In that case the name, flags and
    // scope keep their last values.
    m_password->clear();
    const auto shown = Operators::byId(Db::inUse(), currentId());
    if (!shown)
        return;
    // The stored password is never shown: the box stays empty, and a modify
    // with an empty box keeps it.
    m_name->setText(shown->name);
    // Each flag key returned is used as a check box's object name.
    for (auto it = shown->flags.cbegin(); it != shown->flags.cend(); ++it)
        findChild<QCheckBox *>(it.key())->setChecked(it.value());
    // A stored scope of "1", "2" or "3" selects option 0, 1 or 2; an empty scope leaves the
    // current option checked.
    if (!shown->scope.isEmpty())
        scopeOption(this, shown->scope.toInt() - 1)->setChecked(true);
}

Operators::Input frmUserManage::input() const
{
    Operators::Input in;
    in.name = m_name->text();
    in.password = m_password->text();
    // Stored as "1" to "3" from option index 0 to 2; with no option checked the scope stays empty.
    for (int i = 0; i < 3; ++i) {
        if (scopeOption(this, i)->isChecked())
            in.scope = QString::number(i + 1);
    }
    // Keys come from `Rights::flagKeys`, and each must name one of the check boxes built from
    // `flagBoxes`.
    for (const QString &key : Rights::flagKeys())
        in.flags.insert(key, findChild<QCheckBox *>(key)->isChecked());
    return in;
}

Db::Connection frmUserManage::databaseOrSay()
{
    QString openError;
    // On failure the open error is shown as a save failure, and the invalid connection is still
    // returned for the caller to test.
    Db::Connection db = Db::inUse(&openError);
    if (!db.isValid())
        Messages::saveFailed(this, openError);
    return db;
}

void frmUserManage::addOperator()
{
    const Operators::Input in = input();
    // An add is refused when `TextFold::readsAsNothing` holds for the name; a modify checks only
    // for blank after trimming.
    if (TextFold::readsAsNothing(in.name)) {
        Messages::information(this, Operators::nameEmpty());
        return;
    }
    // A name another operator holds is refused by the add itself.
    saveOperator([&](const Db::Connection &db) { return Saved{Operators::add(db, in), QStringLiteral("用户已成功加入"), {}}; });
}

void frmUserManage::modifyOperator()
{
    const Operators::Input in = input();
    if (in.name.trimmed().isEmpty()) {
        Messages::information(this, QStringLiteral("请先选定用户"));
        return;
    }
    // The operator is looked up by the rule for names: a name typed in
    // other letters (or full-width) renames him, records and all.
    saveOperator([&](const Db::Connection &db) {
        Saved saved{{}, QStringLiteral("用户权限已成功修改"), {}};
        // Looks the operator up by the typed name and fills `renamed` when the stored name differs
        // from it.
        saved.result = Operators::modify(db, in.name, in, &saved.renamed);
        return saved;
    });
}

// `findOutEarlier` decides the path. If the outcome is still open, the method stops; if there is
// no earlier save, it opens the database and runs the new save. Any other answer leaves `saved`
// filled by the earlier save, and that is what gets reported.
void frmUserManage::saveOperator(const std::function<Saved(const Db::Connection &)> &save)
{
    // An earlier save whose outcome was open is found out first, before the
    // database is asked for: found stored, it is what is said.
    Saved saved;
    const UnsureSave::Earlier earlier = UnsureSave::findOutEarlier(this, saved);
    if (earlier == UnsureSave::Earlier::Open)
        return;
    if (earlier == UnsureSave::Earlier::None) {
        Db::Connection db = databaseOrSay();
        if (!db.isValid())
            return;
        if (!UnsureSave::run(this, saved, [&] { return save(db); }))
            return;
    }
    if (!saved.result) {
        Messages::saveFailed(this, saved.result.error);
        return;
    }
    // Called on every success. For an add, `renamed` keeps its default value.
    Operators::followRename(saved.renamed);
    Messages::information(this, saved.said);
    DataGridFresh();
}

void frmUserManage::deleteOperator()
{
    // The question is asked before the database is opened.
    if (!Messages::askYesNo(this, QStringLiteral("真要删除当前记录吗？")))
        return;
    Db::Connection db = databaseOrSay();
    if (!db.isValid())
        return;
    // Removes by the current row's id, which is 0 when no row is chosen; every status returns
    // after its own handling.
    const Operators::RemoveOutcome removed = Operators::remove(db, currentId());
    switch (removed.status) {
    case Operators::Removal::NotFound:
        Messages::information(this, QStringLiteral("记录不存在，可能已经被删除"));
        return;
    case Operators::Removal::Administrator:
        Messages::critical(this, QStringLiteral("系统管理员帐号不能删除"), QStringLiteral("用户管理"));
        return;
    case Operators::Removal::Failed:
        Messages::saveFailed(this, removed.reason);
        return;
    case Operators::Removal::Deleted:
        DataGridFresh();
        return;
    }
}

QList<QWidget *> frmUserManage::saveButtons() const
{
    // New, Modify and Delete are listed; Close is not.
    return OpeningReads::named(this, {"command1", "command3", "command4"});
}
