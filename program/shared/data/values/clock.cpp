/*
 * Returns "now" from a replaceable function, or from the system clock when none is set. Destroying
 * a Pinned restores the system clock, not any earlier source.
 */
#include "shared/data/values/clock.h"

namespace Clock {
namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

Pinned::Pinned(const QDateTime &moment)
{
    setSource([moment] { return moment; });
}

Pinned::~Pinned()
{
    setSource({});
}

} // namespace Clock
