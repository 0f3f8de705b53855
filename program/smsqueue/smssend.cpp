/*
 * The send dialog: lays out its controls from a table, lists members in a grid, gathers their
 * numbers into the recipient box and queues one message. Member lists are read away from the
 * window through m_reading and shown by showMembers, which replaces m_model only once the new read
 * has succeeded; 全选 gathers numbers the same way through m_gathering. Controls are looked up by
 * object name after Layout::build, so the names in controls() and in the findChild calls must
 * match. send checks the request, opens the queue copy of SMS.db and adds one row.
 */
#include "smssend.h"

#include "smsfiles.h"
#include "smsqueue.h"
#include "smsrecipients.h"

#include "members/membergridmodel.h"
#include "members/memberpicker.h"
#include "members/memberrecord.h"
#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/aside/snapshotmodel.h"
#include "shared/ui/formrecord.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/listfailures.h"
#include "shared/ui/messages.h"
#include "shared/ui/pickerbutton.h"
#include "shared/ui/twips.h"
#include "shared/ui/windowwork.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>

namespace {

// The grid column the ">>" button reads.
constexpr int mobileColumn = 5;

// A picker button captioned 查询; its clicks go to search().
QWidget *searchButton(QWidget *parent)
{
    return pickerButton(parent, 0, QStringLiteral("查询"));
}

const Layout::Table &controls()
{
    using namespace Layout;
    // Each row gives the control kind, object name, caption, then position and size in twips; an
    // entry naming "Frame1" is placed inside that frame, so Option1, Option2 and Text3 use the
    // frame's coordinates.
    static const Table table = {
        {ComboBox, "Combo1", {}, 120, 690, 1575, 330},
        {TextBox, "Text4", {}, 1800, 690, 2520, 330},
        {Custom, "command5", {}, 4410, 675, 360, 360, {}, searchButton},
        {Grid, "DataGrid1", {}, 120, 1140, 5460, 5130},
        {Button, "Command4", ">>", 5700, 2850, 720, 360},
        {Button, "Command6", "全选", 5700, 3390, 720, 360},
        {Label, {}, "手机号：", 6540, 690, 1200, 255},
        {LinesBox, "Text1", {}, 6540, 960, 4800, 870},
        {Label, "Label4",
         "注：在左边客户的记录上双击，客户的手机号会自动提到右边的手机号里，群发时，手机号之间用 ; "
         "分隔，内容汉字不超过50字，英文不超过110字。",
         6540, 1890, 4800, 1080},
        {Label, {}, "发送内容", 6540, 3000, 1200, 255},
        {FigureLabel, "Label3", "字数：", 9540, 3000, 1800, 255},
        {LinesBox, "Text2", {}, 6540, 3270, 4800, 1380},
        {Frame, "Frame1", "发送选项", 6540, 4710, 4800, 780},
        {OptionButton, "Option1", "立即发送", 150, 330, 1150, 300, "Frame1"},
        {OptionButton, "Option2", "定时发送", 1320, 330, 1150, 300, "Frame1"},
        {TextBox, "Text3", {}, 2520, 315, 2160, 315, "Frame1"},
        {Button, "command1", "发送", 6540, 5820, 1200, 420},
        {Button, "command3", "清空", 8340, 5820, 1200, 420},
        {Button, "command2", "关闭", 10140, 5820, 1200, 420},
    };
    return table;
}

// Sets a box's text and leaves the cursor at its end, where typing goes on.
void setBoxText(QPlainTextEdit *box, const QString &text)
{
    box->setPlainText(text);
    // Moving to the end keeps the cursor after the last added number, so typing continues the
    // list.
    box->moveCursor(QTextCursor::End);
}

} // namespace

SMSsend::SMSsend(QWidget *parent)
    : SkinnedDialog(QStringLiteral("发送短讯"), 11520, 7290, "Image1", "Image2", parent)
{
    // Must run first: every findChild below looks up, by name, a control this creates.
    Layout::build(this, controls());
    auto button = [this](const char *name) { return findChild<ImageButton *>(QLatin1String(name)); };

    m_field = findChild<QComboBox *>(QStringLiteral("Combo1"));
    m_key = findChild<QLineEdit *>(QStringLiteral("Text4"));
    m_grid = findChild<QTableView *>(QStringLiteral("DataGrid1"));
    m_recipients = findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    m_content = findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
    m_counter = findChild<QLabel *>(QStringLiteral("Label3"));
    m_immediate = findChild<QRadioButton *>(QStringLiteral("Option1"));
    m_timed = findChild<QRadioButton *>(QStringLiteral("Option2"));
    m_time = findChild<QLineEdit *>(QStringLiteral("Text3"));

    auto *note = findChild<QLabel *>(QStringLiteral("Label4"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both text boxes always show a vertical scroll bar.
    for (QPlainTextEdit *box : {m_recipients, m_content})
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_grid->setToolTip(QStringLiteral("双击记录把手机号加入右边的手机柩中"));
    // The grid cannot be edited; a double-click adds a number instead.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setMinimumSectionSize(0);
    // Row height is the font's line height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // An empty model so the grid and addCurrent have a model before the first read arrives;
    // showMembers replaces it.
    m_model = new MemberGridModel(this);
    m_reading = new WindowWork(this, QStringLiteral("正在查询…"));
    // A second WindowWork, separate from the list reads, for the numbers 全选 gathers.
    m_gathering = new WindowWork(this);
    sayListReadFailures(m_model, this);
    m_grid->setModel(m_model);

    connect(findChild<QToolButton *>(QStringLiteral("command5")), &QToolButton::clicked, this, &SMSsend::search);
    connect(m_key, &QLineEdit::returnPressed, this, &SMSsend::search);
    connect(button("Command4"), &ImageButton::clicked, this, &SMSsend::addCurrent);
    connect(button("Command6"), &ImageButton::clicked, this, &SMSsend::addAll);
    // The clicked cell is made current first because addCurrent reads the grid's current index.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            m_grid->setCurrentIndex(index);
            addCurrent();
        }
    });
    connect(m_immediate, &QRadioButton::clicked, this, &SMSsend::chooseImmediate);
    connect(m_timed, &QRadioButton::clicked, this, &SMSsend::chooseTimed);
    // Every change to the message recounts it; countMessage also cuts text that is too long.
    connect(m_content, &QPlainTextEdit::textChanged, this, &SMSsend::countMessage);
    connect(button("command1"), &ImageButton::clicked, this, &SMSsend::send);
    connect(button("command3"), &ImageButton::clicked, this, &SMSsend::clear);
    connect(button("command2"), &ImageButton::clicked, this, &QWidget::close);

    // Load: immediate sending, no search field chosen, every member listed.
    m_time->hide();
    // The time box stays hidden until timed sending is chosen.
    m_immediate->setChecked(true);
    m_field->clear();
    m_field->addItems(SmsRecipients::searchFields());
    // Index -1 and empty text leave no field chosen, so search() asks for conditions until one is
    // picked.
    m_field->setCurrentIndex(-1);
    m_field->setCurrentText(QString());
    // The first list, every member in scope, is read in the background like any search.
    CompanyList();
}

// Only starts the read; the grid changes later, in showMembers, when the read is done.
void SMSsend::DataGridFresh(const ListQuery &query)
{
    // Away from the window, as every search.
    readListAside(m_reading, query, [this, query](const Db::Connection &db, SnapshotModel::Read read,
                                                  const QString &openError) { showMembers(db, query, std::move(read), openError); });
}

void SMSsend::showMembers(const Db::Connection &db, const ListQuery &query, SnapshotModel::Read read,
                          const QString &openError)
{
    // A new model for each read; the grid keeps showing the old one until the new read is known to
    // be good.
    auto *model = new MemberGridModel(this);
    sayListReadFailures(model, this);
    if (!model->setRead(db, query, std::move(read))) {
        // The members shown before stay; the operator is told they are not
        // what was asked for.
        Messages::critical(this, Db::readFailureToShow(db, model->lastError(), openError), windowTitle());
        // On a failed read the new model is deleted, leaving the grid, m_model and its rows as
        // they were.
        delete model;
        return;
    }
    const QList<MemberPicker::GridColumn> &columns = MemberPicker::gridColumns();
    // Captions come from MemberPicker's column list, by position.
    for (int c = 0; c < columns.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal, columns.at(c).caption);
    // The grid moves to the new model before the old one is deleted, so the view never holds a
    // freed model.
    m_grid->setModel(model);
    delete m_model;
    m_model = model;
    for (int c = 0; c < columns.size(); ++c) {
        // A column of zero width is hidden; the others get their twips width converted to pixels.
        m_grid->setColumnHidden(c, columns.at(c).widthTwips == 0);
        if (columns.at(c).widthTwips > 0)
            m_grid->setColumnWidth(c, Twips::px(columns.at(c).widthTwips));
    }
    // The first row becomes current, at column 1, so ">>" works at once without a click; an empty
    // list leaves no current row.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

void SMSsend::CompanyList()
{
    DataGridFresh(SmsRecipients::memberList(appState().UserRights, appState().OperatorName));
}

void SMSsend::search()
{
    const QString field = m_field->currentText();
    // Both a chosen field and a non-blank key are required here, unlike 全选.
    if (field.isEmpty() || m_key->text().trimmed().isEmpty()) {
        Messages::information(this, QStringLiteral("查询条件不足"));
        return;
    }
    // A field that is none of the entries searches nothing; the grid stays.
    if (const auto query = SmsRecipients::searchQuery(appState().UserRights, appState().OperatorName, field, m_key->text()))
        DataGridFresh(*query);
}

void SMSsend::addCurrent()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // The number is read from column mobileColumn of the current row, whichever column was
    // clicked.
    const QString mobile = m_model->value(current.row(), mobileColumn).toString();
    const QString box = m_recipients->toPlainText();
    const QString added = SmsRecipients::withNumber(box, mobile);
    // The box is only rewritten when something was added, so a member with no number leaves text
    // and cursor untouched.
    if (added != box)
        setBoxText(m_recipients, added);
}

void SMSsend::addAll()
{
    // Built from the field and key as they are at the click, not from the list in the grid.
    const auto query =
        SmsRecipients::selectAllQuery(appState().UserRights, appState().OperatorName, m_field->currentText(), m_key->text());
    if (!query)
        return;
    // Every member the boxes select: away from the window, and so the box's
    // text with their numbers (a shop's worth of them). Never a list of
    // recipients quietly cut short: one that cannot be read is said.
    struct Gathered
    {
        QStringList mobiles;
        QString box; // the box's text with them, as it was at the click
    };
    // The box as it was at the click; the worker builds the new text on this copy off the window.
    const QString box = m_recipients->toPlainText();
    readOrSayAside<Gathered>(
        m_gathering, this,
        [query = *query, box](const Db::Connection &db, QString *error) -> std::optional<Gathered> {
            auto mobiles = SmsRecipients::mobilesOf(db, query, error);
            if (!mobiles)
                return std::nullopt;
            // No numbers found leaves the box text unchanged.
            const QString added = mobiles->isEmpty() ? box : SmsRecipients::withNumbers(box, *mobiles);
            return Gathered{std::move(*mobiles), added};
        },
        [this, box](Gathered gathered) {
            // Nothing found: the box, and whatever was typed meanwhile, stay as they are.
            if (gathered.mobiles.isEmpty())
                return;
            // Typed into meanwhile: the numbers go after what it holds now.
            const QString now = m_recipients->toPlainText();
            // If the box still holds what it held at the click, the text built away from the
            // window is used; otherwise the numbers go after the current text. Example: "A;" at
            // the click, "A;B;" now, numbers C and D give "A;B;C;D;".
            setBoxText(m_recipients, now == box ? gathered.box : SmsRecipients::withNumbers(now, gathered.mobiles));
        });
}

void SMSsend::countMessage()
{
    // The box takes at most 140 characters; a pasted text is cut there.
    const QString text = m_content->toPlainText();
    // The cut counts UTF-16 units; if unit 140 is the first half of a surrogate pair, keep drops
    // to 139 so no half character is left.
    if (text.size() > SmsQueue::maxContentLength) {
        qsizetype keep = SmsQueue::maxContentLength;
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        // Blocking signals stops setBoxText from firing textChanged and re-entering this slot; the
        // counter below is then set once from the cut text.
        const QSignalBlocker blocker(m_content);
        setBoxText(m_content, text.left(keep));
    }
    // The counter shows the weighted length, not the box's length: 70 Chinese characters show 140.
    m_counter->setText(QStringLiteral("字数：") + QString::number(SmsQueue::weightedLength(m_content->toPlainText())));
}

void SMSsend::chooseImmediate()
{
    // Runs on every click, also on the button already checked; the two slots keep the other button
    // and the time box in step.
    if (!m_immediate->isChecked())
        return;
    m_timed->setChecked(false);
    m_time->hide();
}

void SMSsend::chooseTimed()
{
    m_immediate->setChecked(false);
    if (!m_timed->isChecked())
        return;
    m_time->setEnabled(true);
    m_time->show();
    // Each choice of timed sending resets the time to ten minutes from now, replacing what was
    // typed there.
    m_time->setText(SmsQueue::suggestedSendTime(Clock::now()));
}

SMSsend::SendOutcome SMSsend::send()
{
    const SmsQueue::Request request{m_recipients->toPlainText(), m_content->toPlainText(), m_timed->isChecked(),
                                    m_time->text()};
    if (const auto refused = SmsQueue::refusal(request)) {
        Messages::information(this, *refused);
        return SendOutcome::Refused;
    }
    QString error;
    // The queue copy is opened for each send; when opening gives no reason, Reason::noDatabase()
    // is shown.
    Db::Connection queue = SmsFiles::queue(&error);
    if (!queue.isValid()) {
        Messages::saveFailed(this, error.isEmpty() ? Reason::noDatabase() : error);
        return SendOutcome::Failed;
    }
    // The row records the operator and the day from Clock, not the time of day.
    const Result queued = SmsQueue::enqueue(queue, request, appState().OperatorName, Clock::today());
    if (!queued) {
        Messages::saveFailed(this, queued.error);
        return SendOutcome::Failed;
    }
    Messages::information(this, QStringLiteral("信息已发送到短讯列队！"));
    // No outcome clears the boxes, so the same message can be edited or sent again; only 清空
    // empties them.
    return SendOutcome::Queued;
}

void SMSsend::clear()
{
    // Only recipients and message are emptied; the search boxes, grid and send options stay.
    m_recipients->clear();
    m_content->clear();
}

QList<QWidget *> SMSsend::saveButtons() const
{
    // command1, the 发送 button, is the one listed as this window's save button.
    return OpeningReads::named(this, {"command1"});
}
