#pragma once

#include <QString>
#include <QWidget>
#include <memory>

// Every message box of the program goes through this service, so that tests can
// answer the boxes and see what was said.
namespace Messages {

enum class Icon { None, Information, Critical, Question };
enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Box
{
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // Whether the box holds the program until it is answered.
    bool waits = true;
};

class Service
{
public:
    virtual ~Service() = default;
    virtual Answer show(QWidget *parent, const Box &box) = 0;
};

// The program's title, the title of plain boxes.
QString programTitle();

// Replaces the service; the previous one is returned. Null restores QMessageBox.
std::unique_ptr<Service> install(std::unique_ptr<Service> service);

// A plain box with the program's title.
void information(QWidget *parent, const QString &text);
// Information icon, OK button, the given title.
void notice(QWidget *parent, const QString &text, const QString &title);
// Critical icon, OK button, the given title.
void critical(QWidget *parent, const QString &text, const QString &title);
// The same, in a box that holds no window: the program goes on meanwhile.
void criticalAside(QWidget *parent, const QString &text, const QString &title);
// A Yes/No question; true for Yes.
bool askYesNo(QWidget *parent, const QString &text, const QString &title = programTitle());
// The same with an icon.
bool askYesNo(QWidget *parent, const QString &text, const QString &title, Icon icon);
// An OK/Cancel question; true for OK.
bool askOkCancel(QWidget *parent, const QString &text, const QString &title = programTitle());
// The same with an icon.
bool askOkCancel(QWidget *parent, const QString &text, const QString &title, Icon icon);

// "保存失败：" and the reason, for every write that did not go through.
void saveFailed(QWidget *parent, const QString &reason, const QString &title = programTitle());

// How many boxes have said that a read failed ("读取数据失败…") so far, so
// that a failure a window said already is not said again.
int readFailuresSaid();

} // namespace Messages
