#pragma once

#include "skinneddialog.h"

#include "shared/data/schema/schema.h"

class QLabel;
class QProgressBar;

// What a start shows while it prepares the shop's database (the index builds
// of the first opening after an update, see ShopPreparation) or waits for
// another program doing so: shown at once, painted while the work runs on a
// thread of its own, gone when it ends. It cannot be closed meanwhile; the
// operator's input waits.
class PreparationWindow final : public SkinnedDialog
{
    Q_OBJECT
public:
    // Installs the runner that shows it, for the calling (window) thread, for
    // as long as the program runs.
    static void install();

    explicit PreparationWindow(const QString &where, QWidget *parent = nullptr);
    QList<QWidget *> saveButtons() const override { return {}; }

    void showStep(const Schema::BuildProgress &step);
    // What it says now.
    QString said() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_stage;
    QProgressBar *m_bar;
};
