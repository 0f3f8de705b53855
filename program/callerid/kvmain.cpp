#include "kvmain.h"

KvMain::KvMain(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KvMain"));
    setWindowTitle(QStringLiteral("来电显示"));
}
