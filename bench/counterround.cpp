/*
 * Starts one process per counter and waits until each has printed a line. It then tells all of
 * them "go", times the wall clock until they finish, and gathers their "word value" output lines
 * into a Round. The clock starts only after every counter is ready, so process start-up is left
 * out of wallMs.
 */
#include "counterround.h"

#include <QElapsedTimer>
#include <QProcess>

#include <memory>
#include <vector>

namespace CounterRound {

Round run(const QString &benchmark, const QString &address, int counters, int saves)
{
    Round out;
    out.counters = counters;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < counters; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(benchmark, {QStringLiteral("--probe-counter"), address, QString::number(saves), QString::number(i),
                             QString::number(counters)});
        running.push_back(std::move(p));
    }
    // Every counter ready, then all at once.
    for (auto &p : running) {
        // Reads until a whole line is there, or until 60 s pass with no data. The line itself is
        // discarded, and a counter that never answers is simply passed over.
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
        p->readLine();
    }
    QElapsedTimer wall;
    wall.start();
    // Each counter is sent "go" before any of them is waited on, so the counters start as close
    // together as possible.
    for (auto &p : running)
        p->write("go\n");
    // Written out to every counter before any is waited for.
    for (auto &p : running)
        p->waitForBytesWritten(10000);
    for (auto &p : running) {
        p->waitForFinished(600000);
        // Lines that are not exactly two words, including the empty one after the final newline,
        // are skipped, and unknown words are ignored.
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2)
                continue;
            if (words.at(0) == "save")
                out.saveMs << words.at(1).toDouble();
            else if (words.at(0) == "held")
                out.heldMs << words.at(1).toDouble();
            else if (words.at(0) == "trips")
                out.trips << words.at(1).toDouble();
            else if (words.at(0) == "failed")
                out.failed += words.at(1).toInt();
            else if (words.at(0) == "redone")
                out.redone += words.at(1).toInt();
        }
    }
    out.wallMs = wall.nsecsElapsed() / 1e6;
    // Counts the times that came back, not the saves that were asked for.
    out.saves = int(out.saveMs.size());
    return out;
}

} // namespace CounterRound
