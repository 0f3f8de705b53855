// A caller-ID modem for trying the program without one. It opens a
// pseudo-terminal, prints its device, answers the program's AT commands
// ("OK" after a short while, as a modem does) and plays calls typed at its
// prompt, a line at a time as a modem prints them:
//
//   call 13912345678 [NAME]   rings, sends the caller ID, rings twice more
//   private                   a call whose number is withheld (NMBR = P)
//   ring                      one ring without caller ID
//   hangup                    "NO CARRIER": the caller hung up
//   power                     the power goes for a moment: the modem forgets its caller-ID mode
//   off                       switched off: it answers nothing until switched on
//   on                        switched on again, as after a reset
//   raw TEXT                  sends TEXT as one line
//   commands                  the commands the program sent so far
//   quit                      closes the terminal (the program sees the line close)
//
// With --configure it also writes the device into the program's settings
// (Settings/Modem), so the next start of the program opens this line.

#include "fakemodem.h"

#include "shared/data/state/programinfo.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

#include <iostream>
#include <string>

namespace {

const char *const usage = "Commands: call NUMBER [NAME], private, ring, hangup, power, off, on, raw TEXT, commands, quit";

// A ring every 6 s, as on a Chinese or North American line; the caller ID
// comes between the first two, its lines close after each other, once the
// modem was set to send it.
void playCall(FakeModem &modem, const QByteArray &number, const QByteArray &name)
{
    const QByteArrayList call = HayesModem::callLines(number, name);
    const QByteArrayList ring = call.mid(0, 2);
    modem.playLines(ring, "\r\n", 0);
    modem.queue({}, 2500);
    if (modem.sendsCallerId())
        modem.playLines(call.mid(2, call.size() - 4), "\r\n", 30);
    modem.queue({}, 3500);
    modem.playLines(call.mid(call.size() - 2), "\r\n", 0);
    modem.queue({}, 6000);
    modem.playLines(ring, "\r\n", 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeModem modem;
    if (!modem.isOpen()) {
        std::cerr << "No pseudo-terminal could be opened.\n";
        return 1;
    }
    modem.setVerbose(true);
    const QByteArray path = modem.devicePath().toLocal8Bit();
    std::cout << path.constData() << std::endl;

    if (app.arguments().contains(QStringLiteral("--configure"))) {
        QSettings(ProgramInfo::title(), ProgramInfo::title()).setValue(QStringLiteral("Settings/Modem"), modem.devicePath());
        std::cout << "Settings/Modem = " << path.constData() << " written; start the program now." << std::endl;
    } else {
        std::cout << "Set Settings/Modem=" << path.constData() << " in ~/.config/"
                  << ProgramInfo::title().toStdString() << "/" << ProgramInfo::title().toStdString()
                  << ".conf (or run with --configure), then start the program." << std::endl;
    }
    std::cout << usage << std::endl;

    std::string input;
    while (std::cout << "> " << std::flush, std::getline(std::cin, input)) {
        const QString line = QString::fromStdString(input).trimmed();
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QByteArray rest = line.section(QLatin1Char(' '), 1).toLatin1();
        if (word == QLatin1String("call") && !rest.isEmpty()) {
            const QByteArray number = rest.split(' ').first();
            const QByteArray name = rest.contains(' ') ? rest.mid(rest.indexOf(' ') + 1) : QByteArray("ZHANG SAN");
            playCall(modem, number, name);
        } else if (word == QLatin1String("private")) {
            playCall(modem, "P", "");
        } else if (word == QLatin1String("ring")) {
            modem.playLines({"", "RING"});
        } else if (word == QLatin1String("power")) {
            modem.losePower();
        } else if (word == QLatin1String("off")) {
            modem.beSilent();
        } else if (word == QLatin1String("on")) {
            modem.switchOn();
        } else if (word == QLatin1String("hangup")) {
            modem.playLines({"", "NO CARRIER"});
        } else if (word == QLatin1String("raw")) {
            modem.playLines({rest});
        } else if (word == QLatin1String("commands")) {
            for (const QByteArray &command : modem.commands())
                std::cout << command.constData() << '\n';
        } else if (word == QLatin1String("quit")) {
            break;
        } else if (!word.isEmpty()) {
            std::cout << usage << std::endl;
        }
    }
    return 0;
}
