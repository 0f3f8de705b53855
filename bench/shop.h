#pragma once

#include <QDate>
#include <QList>
#include <QString>

// A generated shop that has used the program for years: members with Chinese
// names, member numbers and phones, several operators under the three record
// scopes, products, consumptions with their lines, recharges, calls and the
// member-care records, dated over five years. The same size and seed always
// give the same file.
namespace Shop {

struct Size
{
    QString name;
    int members = 0;
    int sales = 0;
    int lines = 0;
    int recharges = 0;
    int calls = 0;
    int interactions = 0;
    int exchanges = 0;
    int feedback = 0;
    int products = 0;
    int years = 5; // the records are dated over these years, up to lastDay()
};

// 100,000 members, 300,000 consumptions with 1,000,000 lines, 100,000
// recharges, 50,000 calls, over five years.
Size full();
// Ten times the full shop over ten times the years: a day holds as many
// consumptions and a member as many calls as in the full shop; what grows is
// the shop around them.
Size tenfold();
// A shop small enough for every benchmark to run once in a few seconds.
Size small();

struct Operator
{
    QString name;
    int scope; // Uright: 1 every record, 2 own and public ones, 3 own ones
};
// The operators the records belong to, after the shipped "system".
const QList<Operator> &operators();
// The rights string of an operator, as the login builds it.
QString rightsOf(const Operator &op);
// The operator measured under each scope.
const Operator &operatorWithScope(int scope);
// Logs in as the operator measured under `scope`.
void logIn(int scope);

// The five years the full shop's records cover.
QDate firstDay();
QDate lastDay();
// The first day of a shop of `size`.
QDate firstDay(const Size &size);

// The file of this size in `folder`, generated first when it is missing.
// Empty, with the reason in `error`, when it cannot be made.
QString ensure(const QString &folder, const Size &size, QString *error);

} // namespace Shop
