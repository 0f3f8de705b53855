#include "linestatus.h"

#include "tapierrors.h"

namespace LineStatus {

QString notListening(quint32 failure, const QString &device)
{
    const QString lead = QStringLiteral("来电线路没有在听，来电不会被记录：");
    switch (failure) {
    case 0:
        return QString();
    case LineErr::NoDevice:
        return lead + QStringLiteral("调制解调器 %1 不见了（拔掉或断电），接回后自动恢复。").arg(device);
    case LineErr::Uninitialized:
        return lead + QStringLiteral("正在设置调制解调器 %1。").arg(device);
    case LineErr::Reinit:
        return lead + QStringLiteral("调制解调器 %1 的来电显示设置丢了，正在重新设置。").arg(device);
    case LineErr::OperationUnavail:
        return lead + QStringLiteral("调制解调器 %1 拒绝了来电显示。").arg(device);
    case LineErr::OperationFailed:
        return lead + QStringLiteral("调制解调器 %1 不应答（关着或太慢），每隔几秒再试一次。").arg(device);
    case LineErr::InvalLineHandle:
        return lead + QStringLiteral("线路已关闭。");
    default:
        return lead + device + QStringLiteral("：") + TapiErrorName(failure);
    }
}

QString openFailed(quint32 failure, const QString &device)
{
    if (failure == LineErr::OperationUnavail)
        return QStringLiteral("调制解调器 %1 拒绝了来电显示（AT+VCID=1 和 AT#CID=1 都不接受），来电将不会通过调制解调器检测。\n"
                              "请检查：\n"
                              "1. 设置里的设备是不是接着电话线的那个调制解调器；\n"
                              "2. 这个调制解调器是否带来电显示功能（只能上网的不带）；\n"
                              "3. 调制解调器的国家/地区设置是否为中国（不然有的会拒绝来电显示）。")
            .arg(device);
    // A device there but not to be had (taken, refused) is tried again every
    // few seconds; until it opens no call is logged.
    const QString what = failure == LineErr::ResourceUnavail
                             ? QStringLiteral("来电线路打不开，打开之前来电不会被记录（程序每隔几秒再试一次）。\n")
                             : QStringLiteral("来电线路打不开，来电将不会通过调制解调器检测。\n");
    return what + device + QStringLiteral("：") + TapiErrorName(failure);
}

} // namespace LineStatus
