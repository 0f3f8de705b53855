#pragma once

#include "shared/data/aside/snapshotmodel.h"

// Members in the picker's grid columns: dates in the user's short format,
// numbers plain.
class MemberGridModel : public SnapshotModel
{
    Q_OBJECT
public:
    using SnapshotModel::SnapshotModel;

protected:
    QVariant display(int column, const QVariant &stored) const override;
};
