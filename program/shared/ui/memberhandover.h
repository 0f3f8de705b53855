#pragma once

#include <QString>
#include <optional>

// The member of the open member detail dialog, which the add dialogs take
// while they load: its hidden box text1 (the member's HY_ID) and its boxes
// HY_NO and HY_XM as they stand. The detail dialog puts itself into
// AppState::MemberDetailWindow while it is open.
struct MemberHandover
{
    QString id;
    QString number;
    QString name;

    // Nothing when no member detail dialog is open.
    static std::optional<MemberHandover> fromDetailDialog();
};
