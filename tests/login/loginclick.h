#pragma once

#include "login/frmlogin.h"

#include <QTest>

namespace LoginClick {

// Clicks 登录 and waits until the password check it started (away from the
// window) has ended and its outcome is shown; false when it never ended.
inline bool click(frmLogin &dialog)
{
    dialog.login();
    return QTest::qWaitFor([&] { return !dialog.isChecking(); }, 60000);
}

} // namespace LoginClick
