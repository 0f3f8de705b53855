#include "frmcustadd.h"

frmCustAdd::frmCustAdd(QWidget *parent)
    : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmCustAdd"));
    setWindowTitle(QStringLiteral("新增客户资料"));
    setDesignSize(7065, 6885);
}
