#pragma once

#include "mainwindow/listmodes.h"

// Where each list shows the label the tests' shops give its rows.
inline int labelColumn(ListMode mode)
{
    switch (mode) {
    case ListMode::Members: return 2;          // HY_XM
    case ListMode::Interactions: return 5;     // Action_Discription
    case ListMode::PointsExchanges: return 3;  // chance_title
    case ListMode::Sales: return 3;            // Sal_NO
    case ListMode::Feedback: return 7;         // description
    }
    return 0;
}
