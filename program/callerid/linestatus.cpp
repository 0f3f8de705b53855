/*
 * Turns a line's failure code and its device path into the Chinese text shown to the user.
 * notListening gives a short note for the caller-ID window while the line does not listen, and
 * openFailed gives a longer message when opening fails. Codes with their own wording get a
 * sentence of their own; any other code falls back to the device and the code's name from
 * TapiErrorName.
 */
#include "linestatus.h"

#include "tapierrors.h"

namespace LineStatus {
namespace {

// The account the program runs under, as usermod names it.
QString account()
{
    // Falls back to a placeholder word when USER is unset or empty, so the usermod hint still
    // reads as a command to fill in.
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QStringLiteral("账户名") : name;
}

} // namespace

QString notListening(quint32 failure, const QString &device)
{
    const QString lead = QStringLiteral("来电线路没有在听，来电不会被记录：");
    switch (failure) {
    // Failure 0 means the line is listening, so the note is empty and the window shows none.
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
    case LineErr::ResourceUnavail:
        return lead + QStringLiteral("%1 打不开（不是串口、没插好或没有权限），每隔几秒再试一次。").arg(device);
    case LineErr::InvalLineHandle:
        return lead + QStringLiteral("线路已关闭。");
    default:
        // A code without its own case shows the device and the code's name from TapiErrorName
        // after the common lead.
        return lead + device + QStringLiteral("：") + TapiErrorName(failure);
    }
}

QString openFailed(quint32 failure, const QString &device)
{
    // Only a modem refusing caller ID and a device that cannot be opened get a checklist; every
    // other code gets the short message at the end.
    if (failure == LineErr::OperationUnavail)
        return QStringLiteral("调制解调器 %1 拒绝了来电显示（AT+VCID=1 和 AT#CID=1 都不接受），来电将不会通过调制解调器检测。\n"
                              "请检查：\n"
                              "1. 设置里的设备是不是接着电话线的那个调制解调器；\n"
                              "2. 这个调制解调器是否带来电显示功能（只能上网的不带）；\n"
                              "3. 调制解调器的国家/地区设置是否为中国（不然有的会拒绝来电显示）。")
            .arg(device);
    // A device there but not to be had (no serial device, taken, refused) is
    // tried again every few seconds; until it opens no call is logged.
    if (failure == LineErr::ResourceUnavail)
        return QStringLiteral("来电线路打不开，打开之前来电不会被记录（程序每隔几秒再试一次）。\n"
                              "%1 打不开，请检查：\n"
                              "1. 设置里的设备是不是调制解调器的串口，比如 /dev/ttyUSB0 或 /dev/ttyACM0"
                              "（不是普通文件、文件夹或 /dev/null）；\n"
                              "2. 调制解调器是否插好、开着，没有被别的程序占用；\n"
                              "3. 这个账户能不能用它：要在 dialout 组里（以 root 运行 usermod -aG dialout %2，"
                              "然后重新登录）。")
            .arg(device, account());
    return QStringLiteral("来电线路打不开，来电将不会通过调制解调器检测。\n") + device + QStringLiteral("：")
           + TapiErrorName(failure);
}

} // namespace LineStatus
