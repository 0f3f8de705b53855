#pragma once

#include <QString>
#include <QtGlobal>

// The result codes of the telephony line functions (LINEERR_...), as the line
// object reports them: 0 is success, every failure a code from 0x80000001 up.
namespace LineErr {

constexpr quint32 Allocated = 0x80000001;
constexpr quint32 BadDeviceId = 0x80000002;
constexpr quint32 CallUnavail = 0x80000005;
constexpr quint32 DialDialtone = 0x80000009;
constexpr quint32 IncompatibleApiVersion = 0x8000000C;
constexpr quint32 InUse = 0x8000000F;
constexpr quint32 InvalAddress = 0x80000010;
constexpr quint32 InvalCallHandle = 0x80000018;
constexpr quint32 InvalDeviceClass = 0x80000023;
constexpr quint32 InvalLineHandle = 0x8000002B;
constexpr quint32 NoDevice = 0x80000042;
constexpr quint32 NoMem = 0x80000044;
constexpr quint32 OperationFailed = 0x80000048;
constexpr quint32 OperationUnavail = 0x80000049;
constexpr quint32 ResourceUnavail = 0x8000004B;
constexpr quint32 Uninitialized = 0x80000050;
constexpr quint32 Reinit = 0x80000052;
constexpr quint32 NoMultipleInstance = 0x80000056;

} // namespace LineErr

// The English name of a line result code ("Call UnAvail" for 0x80000005);
// "Unknown Error" for 0, for codes no line function returns and for every
// value outside the table.
QString TapiErrorName(quint32 code);
