/*
 * Installs, for the picker's lifetime, a FilePicker service that answers each open or save dialog
 * with the next scripted answer and records every filter and every save's suggested start;
 * ownership of the service moves to FilePicker, and the accessors reach its lists through the kept
 * raw pointer.
 */
#include "scriptedpicker.h"

class ScriptedPicker::Service : public FilePicker::Service
{
public:
    QString openFileName(QWidget *, const QString &filter) override { return next(filter); }
    QString saveFileName(QWidget *, const QString &filter, const QString &suggested) override
    {
        starts << suggested;
        return next(filter);
    }

    QStringList answers;
    QStringList filters;
    QStringList starts;

private:
    QString next(const QString &filter)
    {
        filters << filter;
        // Once the script runs out, each dialog gets an empty string, which the header counts as a
        // cancel.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

ScriptedPicker::ScriptedPicker()
{
    auto service = std::make_unique<Service>();
    m_service = service.get();
    FilePicker::install(std::move(service));
}

ScriptedPicker::~ScriptedPicker()
{
    FilePicker::install(nullptr);
}

QStringList &ScriptedPicker::answers()
{
    return m_service->answers;
}

const QStringList &ScriptedPicker::filters() const
{
    return m_service->filters;
}

const QStringList &ScriptedPicker::starts() const
{
    return m_service->starts;
}
