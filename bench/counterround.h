#pragma once

#include <QList>
#include <QString>

// Several counters saving consumptions at once on one server: each a process
// of its own (the benchmark started as a counter, CounterProbe), saving the
// benchmark's consumption of 10 lines to members of its own, all told to
// start at once. What the benchmark times, and what a test checks.
namespace CounterRound {

struct Round
{
    int counters = 0;
    int saves = 0;   // saves whose time came back
    int failed = 0;  // saves that did not store the consumption
    int redone = 0;  // saves that began their transaction more than once
    double wallMs = 0;
    QList<double> saveMs;
    QList<double> heldMs; // each transaction's hold of the shop's turn
    QList<double> trips;  // each save's exchanges with the server
};

// `counters` processes of `benchmark` (the clhy_bench program) saving
// `saves` consumptions each on the server database `address`, started
// together; what they printed, gathered.
Round run(const QString &benchmark, const QString &address, int counters, int saves);

} // namespace CounterRound
