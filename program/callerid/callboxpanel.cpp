/*
 * Builds a window of buttons that drive the simulated call box the caller-ID window is using, and
 * shows the state of each of its lines. The constructor finds the box through the caller-ID
 * window. When that window is absent or uses another kind of box, every button stays disabled and
 * the panel only says so. Each click calls one box action on the chosen line, then drive() redraws
 * the line list and adds a note when the box refused. The box's own changed signal also redraws
 * the list.
 */
#include "callboxpanel.h"

#include "kvmain.h"
#include "simulatedcallbox.h"

#include "shared/ui/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CallBoxPanel::CallBoxPanel(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_line(new QComboBox(this))
    , m_number(new QLineEdit(QStringLiteral("13912345678"), this))
    , m_dtmf(new QCheckBox(QStringLiteral("号码以 DTMF 方式送出"), this))
    , m_keys(new QLineEdit(QStringLiteral("1"), this))
    , m_state(new QLabel(this))
{
    setWindowTitle(QStringLiteral("模拟来电"));
    // dynamic_cast yields null for any box that is not the simulated one, and a null box disables
    // the buttons below.
    if (KvMain *callerId = WindowRegistry::find<KvMain>())
        m_box = dynamic_cast<SimulatedCallBox *>(callerId->callBox());

    m_line->setObjectName(QStringLiteral("line"));
    m_number->setObjectName(QStringLiteral("number"));
    m_dtmf->setObjectName(QStringLiteral("dtmfCallerId"));
    m_keys->setObjectName(QStringLiteral("keys"));
    m_state->setObjectName(QStringLiteral("lineState"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("线路："), m_line);
    form->addRow(QStringLiteral("来电号码："), m_number);
    form->addRow(QString(), m_dtmf);
    form->addRow(QStringLiteral("按键："), m_keys);

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // The buttons are built before the early return below, so they exist, disabled, when there
        // is no simulated box.
        b->setEnabled(m_box != nullptr);
        return b;
    };
    QPushButton *ring = button("ring", "振铃来电");
    QPushButton *pickUp = button("pickUp", "摘机");
    QPushButton *hangUp = button("hangUp", "挂机");
    QPushButton *callerHangsUp = button("callerHangsUp", "对方挂断");
    QPushButton *pressKeys = button("pressKeys", "按键");
    QPushButton *breakDown = button("breakDown", "模拟故障");

    auto *buttons = new QGridLayout;
    buttons->addWidget(ring, 0, 0);
    buttons->addWidget(pickUp, 0, 1);
    buttons->addWidget(hangUp, 0, 2);
    buttons->addWidget(callerHangsUp, 1, 0);
    buttons->addWidget(pressKeys, 1, 1);
    buttons->addWidget(breakDown, 1, 2);

    auto *layout = new QGridLayout(this);
    layout->addLayout(form, 0, 0);
    layout->addLayout(buttons, 1, 0);
    layout->addWidget(m_state, 2, 0);

    // Without a box the line list stays empty and no click is connected.
    if (!m_box) {
        m_state->setText(QStringLiteral("来电检测没有使用模拟来电盒。"));
        return;
    }
    for (int i = 0; i < m_box->lineCount(); ++i)
        m_line->addItem(QStringLiteral("线路 %1").arg(i));

    const auto kind = [this] {
        return m_dtmf->isChecked() ? SimulatedCallBox::CallerIdKind::Dtmf : SimulatedCallBox::CallerIdKind::Fsk;
    };
    // The number and caller-ID kind are read at click time. m_box is checked on each click because
    // the QPointer turns null if the box object is destroyed.
    connect(ring, &QPushButton::clicked, this, [=, this] { drive(m_box && m_box->ring(channel(), m_number->text(), kind())); });
    connect(pickUp, &QPushButton::clicked, this, [this] { drive(m_box && m_box->pickUp(channel())); });
    connect(hangUp, &QPushButton::clicked, this, [this] { drive(m_box && m_box->hangUp(channel())); });
    connect(callerHangsUp, &QPushButton::clicked, this, [this] { drive(m_box && m_box->callerHangsUp(channel())); });
    connect(pressKeys, &QPushButton::clicked, this, [this] { drive(m_box && m_box->pressKeys(channel(), m_keys->text())); });
    connect(breakDown, &QPushButton::clicked, this, [this] {
        if (m_box)
            m_box->breakDown(QStringLiteral("模拟的来电盒故障"));
    });
    connect(m_box, &SimulatedCallBox::changed, this, &CallBoxPanel::showLines);
    connect(m_line, &QComboBox::currentIndexChanged, this, &CallBoxPanel::showLines);
    showLines();
}

int CallBoxPanel::channel() const
{
    return qMax(0, m_line->currentIndex());
}

void CallBoxPanel::drive(bool done)
{
    showLines();
    // The note is appended after the redraw, because showLines replaces the whole label text.
    if (!done)
        m_state->setText(m_state->text() + QStringLiteral("\n（这条线路现在不能这样操作）"));
}

void CallBoxPanel::showLines()
{
    if (!m_box)
        return;
    QStringList lines;
    for (int i = 0; i < m_box->lineCount(); ++i) {
        QString state;
        // Checks run from most to least specific, so a recording line is reported as recording
        // even though it is also off hook.
        if (!m_box->isOpen(i))
            state = QStringLiteral("未打开");
        else if (m_box->isRecording(i))
            state = QStringLiteral("通话中，录音中");
        else if (m_box->isOffHook(i))
            state = QStringLiteral("通话中");
        else if (m_box->isRinging(i))
            state = QStringLiteral("振铃中");
        else
            state = QStringLiteral("空闲");
        lines << QStringLiteral("线路 %1：%2").arg(i).arg(state);
    }
    m_state->setText(lines.join(QLatin1Char('\n')));
}

QList<QWidget *> CallBoxPanel::saveButtons() const
{
    // This window saves nothing, so it offers no save buttons.
    return {};
}
