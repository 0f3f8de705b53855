#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QLineEdit;
class QWidget;

// The member boxes of a member-care dialog: the hidden box KH_ID with the
// member's HY_ID, and the boxes that show the member's number or name.
// They take the member of a shown member detail dialog when the dialog
// loads, the member picked in the member picker while the dialog is shown,
// and a double-click on the member box opens the member.
class MemberBoxes : public QObject
{
    Q_OBJECT
public:
    enum class Field { Id, Number, Name };
    // Boxes and what each receives, in the order they are written.
    using Order = QList<QPair<QString, Field>>;

    // `memberBox` is the box whose double-click opens the member; `picker`
    // the button that opens the member picker.
    MemberBoxes(QWidget *dialog, const Order &order, const QString &memberBox, const QString &picker);

    // Takes the member of the member detail dialog when it is open and shown.
    void takeOverFromDetailDialog();
    // Writes a member into the boxes, in order.
    void write(const QString &id, const QString &number, const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMember();

    QWidget *m_dialog;
    Order m_order;
    QLineEdit *m_memberBox;
    QLineEdit *m_idBox;
};
