#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The nodes of the main window's navigation tree and what a click on a leaf
// does. A node's key is its text; keys are unique, so a member type named like
// a node added before it gets no node of its own, and one named like a fixed
// node added after it takes that node's place.
namespace NavigationTree {

struct Node
{
    QString text; // also the key
    QString parent; // empty for the top node
    int icon = 0;   // 1-based index into the tree's pictures
};

QString rootText(); // the program's title

// Every node in the order it is added; the analysis branch only with the
// report right.
QList<Node> nodes(const QStringList &memberTypes, bool reportRight);

enum class Action {
    NewMember,
    AllMembers,
    NewInteraction,
    InteractionList,
    NewPointsExchange,
    PointsExchangeList,
    NewSale,
    SalesList,
    NewFeedback,
    FeedbackList,
    Recharge,
    RechargeList,
    TrendAnalysis,
    CompositionAnalysis,
    MemberType, // any other text names a member type
};

// What a click on a leaf with this text does.
Action actionOf(const QString &text);

} // namespace NavigationTree
