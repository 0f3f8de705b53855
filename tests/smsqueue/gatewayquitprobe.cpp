// Quits while a gateway call still waits for its answer, as the program does
// when its last window closes.
//
// Without arguments the call is any call: the process must end at once, not
// when the gateway answers. With "password <program folder> <old> <new>" it
// is a password change in 修改网关密码, against the gateway account stored in
// $CLCRM_HOME: the probe prints what the operator is shown meanwhile
// ("waiting=…") and every message box ("said=…", answered with OK).
#include "programend.h"
#include "shared/data/files/folders.h"
#include "shared/ui/messages.h"
#include "shared/ui/windowregistry.h"
#include "smsqueue/gatewaylibrary.h"
#include "smsqueue/smseditpas.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void print(const char *what, QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s=%s\n", what, text.toUtf8().constData());
    std::fflush(stdout);
}

class PrintedMessages : public Messages::Service
{
public:
    Messages::Answer show(QWidget *, const Messages::Box &box) override
    {
        print("said", box.text);
        return Messages::Answer::Ok;
    }
};

int leaveDuringAPasswordChange(QApplication &app, const QStringList &args)
{
    ProgramFiles::setPath(args.at(2));
    Messages::install(std::make_unique<PrintedMessages>());
    auto *window = WindowRegistry::open<SMSeditpas>();
    window->findChild<QLineEdit *>(QStringLiteral("Text3"))->setText(args.at(3));
    window->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(args.at(4));
    window->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(args.at(4));
    window->save();
    // The operator leaves at once; the change waits for the gateway.
    QTimer::singleShot(0, &app, [] { WindowRegistry::closeAll(); });

    QTimer look;
    QSet<QString> seen;
    QObject::connect(&look, &QTimer::timeout, [&seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QProgressDialog *>(w);
            if (box && box->isVisible() && !seen.contains(box->labelText())) {
                seen.insert(box->labelText());
                print("waiting", box->labelText());
            }
        }
    });
    look.start(20);
    return ProgramEnd::leave(app.exec() + 7);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("password"))
        return leaveDuringAPasswordChange(app, args);
    // A call to a gateway that does not answer within the half minute it may take.
    GatewayLibrary::runInBackground([] { QThread::sleep(30); });
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
    return ProgramEnd::leave(app.exec() + 7);
}
