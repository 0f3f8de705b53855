#pragma once

#include "shared/data/aside/asidework.h"

#include <QString>
#include <QStringList>

#include <functional>

// How the test's thread waits for a work it cannot go on without
// (AsideWork::run()), installed while it lives: `meanwhile` runs here while
// the work runs, then the thread waits for its end. What each wait was to
// show is kept.
class WorkWaiter final : public AsideWork::Waiter
{
public:
    explicit WorkWaiter(std::function<void(AsideWork &)> meanwhile = {})
        : m_meanwhile(std::move(meanwhile))
    {
        AsideWork::installWaiter(this);
    }
    ~WorkWaiter() override { AsideWork::installWaiter(nullptr); }
    WorkWaiter(const WorkWaiter &) = delete;
    WorkWaiter &operator=(const WorkWaiter &) = delete;

    void wait(AsideWork &work, const QString &saying) override
    {
        said << saying;
        if (m_meanwhile)
            m_meanwhile(work);
        work.waitForEnd();
    }

    QStringList said;

private:
    std::function<void(AsideWork &)> m_meanwhile;
};
