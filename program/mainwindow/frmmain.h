#pragma once

#include <QMainWindow>

// The main window of the program.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);

    // The list mode in the hidden box SelectFun: "CustList", "ActionList",
    // "ChanceList", "SalesList" or "ServiceList".
    QString SelectFun() const;
    void setSelectFun(const QString &mode);

    // Shows the member list under the operator's record scope, newest first.
    void CompanyList();

private:
    QString m_selectFun;
};
