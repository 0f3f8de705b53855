#include "frmmain.h"

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄岚会员管理系统"));
    setWindowState(Qt::WindowMaximized);
}
