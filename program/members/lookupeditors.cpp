/*
 * Builds the four list editors by handing LookupListEditor one Design each: the caption, the
 * dialog's size, the edited list, the add row's caption, any number boxes, the grid's columns and
 * the message shown after an add.
 */
#include "lookupeditors.h"

// Only member types take number boxes, each given as its box, label, caption and starting text, in
// the order of the list's columns after the name; the discount rate starts at 100 and both bounds
// at 0.
setclient_type::setclient_type(QWidget *parent)
    : LookupListEditor({"会员类别设置",
                        7260,
                        4095,
                        LookupListEdit::memberTypes(),
                        "会员类别",
                        {{"Text1", "Label2", "折扣率", "100"}, {"Text2", "Label3", "消费下限", "0"},
                         {"Text3", "Label4", "消费上限", "0"}},
                        {{"会员类型", 2000}, {"折扣率(%)", 1200}, {"消费下限", 1500}, {"消费上限", 1500}},
                        "会员类别添加成功"},
                       parent)
{
}

setclientsource::setclientsource(QWidget *parent)
    : LookupListEditor({"消费模式设置", 4140, 3900, LookupListEdit::consumptionModes(), "消费模式", {},
                        {{"消费模式", 1500}}, "消费模式添加成功"},
                       parent)
{
}

setregarding::setregarding(QWidget *parent)
    : LookupListEditor({"交往类型设置", 4005, 4245, LookupListEdit::interactionTypes(), "交往类型", {},
                        {{"交往类型", 1500}}, "交往类型添加成功"},
                       parent)
{
}

SetServiceType::SetServiceType(QWidget *parent)
    : LookupListEditor({"反馈类型设置", 4140, 4200, LookupListEdit::feedbackTypes(), "反馈类型", {},
                        {{"反馈类型", 1500}}, "反馈类型添加成功"},
                       parent)
{
}
