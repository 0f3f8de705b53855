// Starts as Cl_HY starts, in the data folder CLCRM_HOME names, and prints a
// line for what it shows: "preparing <text>" for each text a window that
// prepares the database has painted, "login <operators>" once the login
// window has painted; then ends.
#include "login/frmlogin.h"
#include "programstart.h"

#include "shared/ui/appsetup.h"
#include "shared/ui/preparationwindow.h"
#include "shared/ui/windowregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Says each text of a preparing window once it has painted it, and the
// login window's operators once it has painted.
class Watch final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (auto *preparing = qobject_cast<PreparationWindow *>(watched); preparing && preparing->said() != m_said) {
            m_said = preparing->said();
            say(QStringLiteral("preparing ") + m_said);
        } else if (auto *login = qobject_cast<frmLogin *>(watched)) {
            say(QStringLiteral("login ") + QString::number(login->findChild<QComboBox *>(QStringLiteral("text1"))->count()));
            std::_Exit(0);
        }
        return false;
    }

private:
    QString m_said;
};

} // namespace

int main(int argc, char *argv[])
{
    AppSetup::chooseSystemLocale();
    QApplication app(argc, argv);
    ProgramStart::setUp(app);
    Watch watch;
    app.installEventFilter(&watch);
    // A start that never shows its login ends all the same.
    QTimer::singleShot(120000, [] { std::_Exit(1); });
    WindowRegistry::open<frmLogin>();
    return app.exec();
}
