#pragma once

#include <memory>

// A process-wide service that tests replace with a stand-in: the real
// implementation `Real` serves until another one is installed.
template<typename Service, typename Real>
class ReplaceableService
{
public:
    static Service &get() { return *slot(); }

    // Installs `service` (null: the real one again) and returns the previous one.
    static std::unique_ptr<Service> install(std::unique_ptr<Service> service)
    {
        auto previous = std::move(slot());
        slot() = service ? std::move(service) : std::make_unique<Real>();
        return previous;
    }

private:
    static std::unique_ptr<Service> &slot()
    {
        static std::unique_ptr<Service> service = std::make_unique<Real>();
        return service;
    }
};
