#include "frmlogin.h"

#include "loginservice.h"
#include "recordingpurge.h"

#include "mainwindow/frmmain.h"
#include "shared/appstate.h"
#include "shared/clock.h"
#include "shared/database.h"
#include "shared/imagebutton.h"
#include "shared/messages.h"
#include "shared/windowregistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>

namespace {

// The password box shows "#" for every character.
class HashEchoStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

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

} // namespace

frmLogin::frmLogin(QWidget *parent)
    : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("澄岚会员管理系统(来电显示版)"));
    setDesignSize(5295, 3030);

    auto *picture = new CardPicture(this);
    picture->setGeometry(8, 40, 103, 104);

    auto *nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setGeometry(122, 52, 64, 22);
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("text1"));
    m_names->setEditable(false);
    m_names->setFont(QFont(QStringLiteral("宋体"), 12));
    m_names->setGeometry(188, 50, 148, 26);

    auto *passwordLabel = new QLabel(QStringLiteral("密  码："), this);
    passwordLabel->setGeometry(122, 88, 64, 22);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text2"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *style = new HashEchoStyle;
    style->setParent(m_password);
    m_password->setStyle(style);
    m_password->setGeometry(188, 86, 148, 26);

    for (QWidget *box : {static_cast<QWidget *>(m_names), static_cast<QWidget *>(m_password)}) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, QColor(239, 247, 255));
        box->setPalette(pal);
    }

    m_login = new ImageButton(QStringLiteral("登录"), this);
    m_login->setObjectName(QStringLiteral("command1"));
    m_login->setGeometry(188, 122, 70, 24);
    m_close = new ImageButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("Command3"));
    m_close->setGeometry(266, 122, 70, 24);

    connect(m_login, &ImageButton::clicked, this, &frmLogin::login);
    connect(m_password, &QLineEdit::returnPressed, this, &frmLogin::login);
    connect(m_close, &ImageButton::clicked, this, &QWidget::close);

    load();
    m_password->setFocus();
}

void frmLogin::load()
{
    const Login::Location where = Login::locateDatabase();
    appState().ConnectionString = where.databasePath;
    QSqlDatabase db = Db::inUse();
    m_names->addItems(Login::operatorNames(db));
    if (m_names->count() > 0)
        m_names->setCurrentIndex(0);
    RecordingPurge::purge(db, where.delRecDay, RecordingPurge::recordingFolder(db), Clock::today());
}

void frmLogin::login()
{
    QSqlDatabase db = Db::inUse();
    const Login::Attempt attempt = Login::check(db, m_names->currentText(), m_password->text());
    if (attempt.outcome != Login::Outcome::LoggedIn) {
        Messages::critical(this, Login::refusal(attempt.outcome), QStringLiteral("用户登录"));
        return;
    }
    Login::applyLogin(db, attempt.operatorRow);
    // Hidden rather than closed first, so that the program does not end in
    // the moment between this window going and the main window coming.
    hide();
    WindowRegistry::open<frmMain>();
    close();
}
