#include "frmlogin.h"

#include "clocknotice.h"
#include "frmnetset.h"
#include "localdatanotice.h"
#include "operators.h"
#include "loginservice.h"
#include "passwordbox.h"
#include "recordingpurge.h"
#include "servercopyprompt.h"

#include "shared/data/state/appstate.h"
#include "shared/data/values/clock.h"
#include "shared/data/files/datafolderaccess.h"
#include "shared/data/sessions/database.h"
#include "shared/data/state/notifier.h"
#include "shared/data/sessions/serveraddress.h"
#include "shared/data/sessions/serversession.h"
#include "shared/ui/imagebutton.h"
#include "shared/ui/layouttable.h"
#include "shared/ui/messages.h"
#include "shared/ui/windowregistry.h"
#include "shared/ui/windowwork.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <utility>

namespace {

// The picture at the left of the dialog: a member card.
class CardPicture : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(6, 18, -6, -18);
        QLinearGradient g(card.topLeft(), card.bottomRight());
        g.setColorAt(0, QColor(70, 130, 200));
        g.setColorAt(1, QColor(30, 70, 140));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(card, 7, 7);
        p.setBrush(QColor(230, 190, 90));
        p.drawRoundedRect(QRectF(card.left() + 9, card.top() + 14, 18, 13), 2, 2);
        p.setPen(Qt::white);
        QFont f = font();
        f.setBold(true);
        f.setPointSize(11);
        p.setFont(f);
        p.drawText(card.adjusted(0, 22, 0, 0), Qt::AlignCenter, QStringLiteral("会员卡"));
    }
};

const Layout::Table &controls()
{
    using namespace Layout;
    static const Table table = {
        {Custom, {}, {}, 120, 600, 1545, 1560, {}, [](QWidget *p) -> QWidget * { return new CardPicture(p); }},
        {Label, {}, "用户名：", 1830, 780, 960, 330},
        {ListBox, "text1", {}, 2820, 750, 2220, 390},
        {Label, {}, "密  码：", 1830, 1320, 960, 330},
        {TextBox, "Text2", {}, 2820, 1290, 2220, 390},
        {Button, "command1", "登录", 2820, 1830, 1050, 360},
        {Button, "Command3", "关闭", 3990, 1830, 1050, 360},
    };
    return table;
}

} // namespace

frmLogin::frmLogin(QWidget *parent)
    : SkinnedDialog(QStringLiteral("澄岚会员管理系统(来电显示版)"), 5295, 3030, "Image1", "Image2", parent)
{
    Layout::build(this, controls());
    m_names = findChild<QComboBox *>(QStringLiteral("text1"));
    m_names->setFont(QFont(QStringLiteral("宋体"), 12));
    m_password = findChild<QLineEdit *>(QStringLiteral("Text2"));
    PasswordBox::mask(m_password, QLatin1Char('#'));
    m_check = new WindowWork(this, QStringLiteral("正在核对密码，请稍候…"));

    for (QWidget *box : {static_cast<QWidget *>(m_names), static_cast<QWidget *>(m_password)}) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, QColor(239, 247, 255));
        box->setPalette(pal);
    }

    connect(findChild<ImageButton *>(QStringLiteral("command1")), &ImageButton::clicked, this, &frmLogin::login);
    connect(m_password, &QLineEdit::returnPressed, this, &frmLogin::login);
    connect(findChild<ImageButton *>(QStringLiteral("Command3")), &ImageButton::clicked, this, &QWidget::close);

    load();
    m_password->setFocus();
}

void frmLogin::load()
{
    // Nothing can be read or kept while the data folder cannot be written.
    if (const auto folder = DataFolderAccess::check()) {
        m_trouble = Login::dataFolderTrouble(*folder);
        return;
    }
    const Login::Location where = Login::locateDatabase();
    appState().ConnectionString = where.databasePath;
    DbTrouble::Trouble trouble;
    Db::Connection db = Db::inUse(&trouble);
    if (!db.isValid())
        m_trouble = Login::startTrouble(where, trouble);
    listOperators(db, where);
}

void frmLogin::listOperators(Db::Connection db, const Login::Location &where)
{
    if (Db::isEmptyServer(db)) {
        // Nobody can log in to a server without tables: this machine's own
        // operators may build them.
        m_names->addItems(Login::operatorNames(Db::local()));
    } else {
        // An empty list is never the only sign: why it could not be read is
        // said once the window shows (a pooler in the wrong mode, say).
        QString readError;
        m_names->addItems(Login::operatorNames(db, &readError));
        if (!readError.isEmpty() && m_trouble.text.isEmpty())
            m_trouble = {readError, false};
        RecordingPurge::purge(db, where.delRecDay, RecordingPurge::recordingFolder(db), Clock::today());
    }
    if (m_names->count() > 0)
        m_names->setCurrentIndex(0);
}

void frmLogin::showEvent(QShowEvent *event)
{
    SkinnedDialog::showEvent(event);
    // After the window is on screen, so that the work-mode dialog opens above it.
    if (!m_trouble.text.isEmpty())
        QTimer::singleShot(0, this, &frmLogin::reportTrouble);
}

void frmLogin::reportTrouble()
{
    const Login::StartTrouble trouble = std::exchange(m_trouble, {});
    if (trouble.text.isEmpty())
        return;
    const QString title = QStringLiteral("数据库无法打开");
    if (!trouble.offerWorkMode)
        Messages::critical(this, trouble.text, title);
    else if (Messages::askYesNo(this, trouble.text, title, Messages::Icon::Critical))
        WindowRegistry::open<frmNetSet>();
}

bool frmLogin::buildServerTables(Db::Connection db, const Login::Attempt &local)
{
    const QString title = QStringLiteral("用户登录");
    if (local.outcome != Login::Outcome::LoggedIn) {
        Messages::critical(this, Login::refusal(local.outcome), title);
        return false;
    }
    if (!Login::mayBuildTables(local.operatorRow)) {
        Messages::critical(this, Login::buildNotAllowed(), title);
        return false;
    }
    if (!Messages::askYesNo(this, Login::buildQuestion()))
        return false;
    const Result built = ServerCopyPrompt::buildTables(this, db);
    if (!built) {
        Messages::critical(this, QStringLiteral("建立数据表失败：") + built.error, title);
        return false;
    }
    // From now on the server's own operators log in.
    const QString chosen = m_names->currentText();
    m_names->clear();
    m_names->addItems(Login::operatorNames(db));
    m_names->setCurrentIndex(qMax(0, m_names->findText(chosen)));
    return true;
}

bool frmLogin::operatorsListed()
{
    if (m_names->count() > 0 || !ServerAddress::parse(appState().ConnectionString))
        return true;
    // Nobody was listed: the server could not be reached at the start (it
    // was down), and may answer now.
    const Login::Location where = Login::locateDatabase();
    if (where.databasePath != appState().ConnectionString) {
        // The work mode changed since the start (联网设置).
        Messages::information(this, QStringLiteral("联网设置已更改，请重新启动程序后再登录。"));
        return false;
    }
    DbTrouble::Trouble trouble;
    Db::Connection db = Db::inUse(&trouble);
    if (!db.isValid()) {
        m_trouble = Login::startTrouble(where, trouble);
        reportTrouble();
        return false;
    }
    listOperators(db, where);
    if (!m_trouble.text.isEmpty()) {
        reportTrouble();
        return false;
    }
    if (m_names->count() == 0)
        return true; // the refusal says the name is missing
    Messages::information(this, QStringLiteral("已读取操作员名单，请选择用户名后再登录。"));
    return false;
}

bool frmLogin::isChecking() const
{
    return m_check->isRunning();
}

void frmLogin::login()
{
    // A second click while the password is checked starts nothing.
    if (m_check->isRunning() || !operatorsListed())
        return;
    Db::Connection db = Db::inUse();
    const bool building = Db::isEmptyServer(db);
    if (building && !m_names->currentText().trimmed().isEmpty()) {
        // This machine's own operators may build the server's tables; then
        // the server's own check.
        checkAside(Db::local(), [this, db](const Login::Attempt &local) {
            if (buildServerTables(db, local))
                checkAside(db, [this, db](const Login::Attempt &attempt) { enter(db, attempt, true); });
        });
        return;
    }
    checkAside(db, [this, db, building](const Login::Attempt &attempt) { enter(db, attempt, building); });
}

void frmLogin::checkAside(Db::Connection db, std::function<void(Login::Attempt)> then)
{
    // The operators are read here, as the window's other reads; their
    // password hashes are checked away from the window.
    const Login::Named named = Login::named(db, m_names->currentText());
    const QString password = m_password->text();
    m_check->start<Login::Attempt>(
        Db::Connection(), [named, password](AsideWork::Control &) { return Login::checked(named, password); },
        std::move(then));
}

void frmLogin::enter(Db::Connection db, const Login::Attempt &attempt, bool building)
{
    if (attempt.outcome != Login::Outcome::LoggedIn) {
        Messages::critical(this, Login::refusal(attempt.outcome), QStringLiteral("用户登录"));
        return;
    }
    // Names that read as one, from before they were kept apart: whoever
    // logs in learns which to rename.
    if (const auto same = Operators::sameNames(db); same && !same->isEmpty())
        Messages::information(this, Operators::sameNamesNotice(*same));
    // A server another counter filled: this machine's own shop was not
    // copied onto it, and is still here.
    if (!building && db.engine() == Dialect::Engine::Postgres) {
        if (const auto notice = LocalDataNotice::due(db)) {
            Messages::information(this, notice->text);
            LocalDataNotice::given(*notice);
        }
    }
    if (const QString note = Db::ServerSession::takeUnheldNote(); !note.isEmpty())
        Messages::information(this, note);
    // A counter whose clock is not the server's learns it at each login.
    if (const auto clock = ClockNotice::due(db))
        Messages::information(this, *clock);
    if (const auto keys = Login::commitKeysNotice(db))
        Messages::critical(this, *keys, QStringLiteral("用户登录"));
    Login::applyLogin(db, attempt.operatorRow);
    // Hidden rather than closed first, so that the program does not end in
    // the moment between this window going and the main window coming.
    hide();
    notifier().loggedIn();
    close();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    m_check->stop();
    SkinnedDialog::closeEvent(event);
}

QList<QWidget *> frmLogin::saveButtons() const
{
    return {};
}
