// Quits while a gateway call still waits for its answer, as the program does
// when its last window closes: the process must end at once, not when the
// gateway answers.
#include "programend.h"
#include "smsqueue/gatewaylibrary.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A call to a gateway that does not answer within the half minute it may take.
    GatewayLibrary::runInBackground([] { QThread::sleep(30); });
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
    return ProgramEnd::leave(app.exec() + 7);
}
