#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

// The program's notion of "now". Tests pin it; the program uses the system clock.
namespace Clock {

QDateTime now();
QDate today();

// Replaces the clock; an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);

// Pins the clock to one moment for as long as the object lives.
class Pinned
{
public:
    explicit Pinned(const QDateTime &moment);
    ~Pinned();
    Pinned(const Pinned &) = delete;
    Pinned &operator=(const Pinned &) = delete;
};

} // namespace Clock
