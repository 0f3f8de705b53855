#pragma once

#include "shared/ui/filepicker.h"

#include <QStringList>

// Answers the open- and save-file dialogs from a script and keeps the
// filters asked for and where the save dialogs started, while it lives.
class ScriptedPicker
{
public:
    ScriptedPicker();
    ~ScriptedPicker();
    ScriptedPicker(const ScriptedPicker &) = delete;
    ScriptedPicker &operator=(const ScriptedPicker &) = delete;

    // The next answers, in order; an empty answer is a cancel, and so is an
    // empty script.
    QStringList &answers();
    const QStringList &filters() const;
    // Where each save dialog was to start.
    const QStringList &starts() const;

private:
    class Service;
    Service *m_service;
};
