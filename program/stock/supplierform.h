#pragma once

class QWidget;

// The boxes of the supplier dialogs, named like the columns of GYS: code,
// name, telephone, fax, payment mode, address and business scope, and in the
// frame "财务信息" the opening unpaid amount, the purchases and the quantity
// (each "0" at the start); the save and cancel buttons command1 and
// Command2. Cancel closes the dialog.
namespace SupplierForm {

void build(QWidget *dialog);

// The design size of the dialogs, in twips.
constexpr int widthTwips = 6120;
constexpr int heightTwips = 5820;

} // namespace SupplierForm
