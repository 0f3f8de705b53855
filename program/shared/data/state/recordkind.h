#pragma once

// The kinds of record that lists show and that dialogs hand to one another.
enum class RecordKind {
    None,
    Member,         // company
    Interaction,    // KH_ACT
    PointsExchange, // chance
    Sale,           // sales
    Feedback,       // service
    Recharge,       // charge
    Call,           // CL_Cidlist
};
