#include "frmmain.h"

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄岚会员管理系统"));
    setWindowState(Qt::WindowMaximized);
}

QString frmMain::SelectFun() const
{
    return m_selectFun;
}

void frmMain::setSelectFun(const QString &mode)
{
    m_selectFun = mode;
}

void frmMain::CompanyList()
{
}
