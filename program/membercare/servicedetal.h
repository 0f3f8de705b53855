#pragma once

#include "feedbackdialog.h"

// The feedback detail dialog: shows the feedback CurrentRecordId names when
// it opens, and saves that feedback, for operators with the right e_serv,
// whatever CurrentRecordId names later.
class ServiceDetal : public FeedbackDialog
{
    Q_OBJECT
public:
    explicit ServiceDetal(QWidget *parent = nullptr);

    // The feedback loaded; 0 when none was named.
    qint64 loadedId() const { return m_id; }

public slots:
    void save() override;

private:
    void load();

    qint64 m_id = 0;
};
