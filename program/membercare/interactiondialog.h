#pragma once

#include "caredialog.h"

#include "shared/data/saves/formvalues.h"

class MemberBoxes;

// What the two interaction dialogs share: the member boxes, the interaction
// types and priorities, the follow-up switch and the commands Command1
// (save) and Command3 (close).
class InteractionDialog : public CareDialog
{
    Q_OBJECT
public:
    InteractionDialog(const QString &caption, int widthTwips, int heightTwips, const Layout::Table &controls,
                      QWidget *parent);
    QList<QWidget *> saveButtons() const override;

public slots:
    virtual void save() = 0;

protected:
    // The boxes' values, keyed by control name.
    FormValues values() const;
    // Fills the interaction types, selecting `current` when it is one of
    // them; why they could not be read, or nothing.
    QString fillTypes(const QString &current = {});
    // The follow-up switch changed.
    virtual void followUpSwitched(bool on) = 0;

    MemberBoxes *m_member;
};
