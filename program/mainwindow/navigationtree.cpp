/*
 * Builds the main window's navigation tree as a flat list in which every parent comes before its
 * children, and maps a clicked leaf's text to an action. nodes() lists the wanted nodes in display
 * order, adds one node per member type under the member category branch, and adds the analysis
 * branch only with the report right. It then keeps only nodes whose text is unique and whose
 * parent was already kept. actionOf() looks a text up in a fixed table.
 */
#include "navigationtree.h"

#include "shared/data/state/programinfo.h"

#include <QSet>

namespace NavigationTree {

QString rootText()
{
    return ProgramInfo::title();
}

QList<Node> nodes(const QStringList &memberTypes, bool reportRight)
{
    const QString root = rootText();
    // Icon numbers are 1-based picture indexes; the root alone has an empty parent, which marks it
    // as the top.
    QList<Node> wanted = {
        {root, {}, 2},
        {"会员管理", root, 13},
        {"新建会员", "会员管理", 19},
        {"全部会员", "会员管理", 13},
        {"会员类别", "会员管理", 13},
    };
    for (const QString &type : memberTypes)
        wanted.append({type, QStringLiteral("会员类别"), 13});
    wanted += QList<Node>{
        {"消费管理", root, 11},         {"新建消费记录", "消费管理", 5}, {"消费列表", "消费管理", 11},
        {"会员充值", "消费管理", 18},   {"充值列表", "消费管理", 20},    {"兑换积分", "消费管理", 9},
        {"积分兑换记录", "消费管理", 12}, {"交往管理", root, 7},          {"新建交往", "交往管理", 8},
        {"交往列表", "交往管理", 7},    {"投诉建议", root, 16},          {"新建反馈", "投诉建议", 15},
        {"投诉建议记录", "投诉建议", 16},
    };
    if (reportRight) {
        wanted += QList<Node>{
            {"销售分析", root, 14}, {"销售趋势分析", "销售分析", 20}, {"销售构成分析", "销售分析", 14}};
    }

    // A node whose key is taken, or whose parent is missing, is left out.
    QList<Node> out;
    QSet<QString> keys;
    for (const Node &n : wanted) {
        // Example: a member type named "全部会员" is dropped here because that key came earlier; a
        // type named "消费管理" is kept, the fixed branch of that name is dropped later, and its
        // children still find "消费管理" in keys and so hang under the type's node.
        if (n.text.isEmpty() || keys.contains(n.text) || (!n.parent.isEmpty() && !keys.contains(n.parent)))
            continue;
        keys.insert(n.text);
        out.append(n);
    }
    return out;
}

Action actionOf(const QString &text)
{
    static const QList<QPair<QString, Action>> fixed = {
        {"新建会员", Action::NewMember},         {"全部会员", Action::AllMembers},
        {"新建交往", Action::NewInteraction},    {"交往列表", Action::InteractionList},
        {"兑换积分", Action::NewPointsExchange}, {"积分兑换记录", Action::PointsExchangeList},
        {"新建消费记录", Action::NewSale},       {"消费列表", Action::SalesList},
        {"新建反馈", Action::NewFeedback},       {"投诉建议记录", Action::FeedbackList},
        {"会员充值", Action::Recharge},          {"充值列表", Action::RechargeList},
        {"销售趋势分析", Action::TrendAnalysis}, {"销售构成分析", Action::CompositionAnalysis},
    };
    for (const auto &f : fixed) {
        if (f.first == text)
            return f.second;
    }
    // Any text missing from the table gives MemberType, so the root and branch texts give it too.
    return Action::MemberType;
}

} // namespace NavigationTree
