/*
 * Imports members from an ImportSource table into the database in one transaction, and for sources
 * in this program's own format also their products and member types. run opens the chosen table,
 * detects the own format by a column, and opens the optional second tables. A Run object then
 * appends rows table by table, with one shared counter feeding progress. Copy entries map target
 * columns to source indices, and copyInto converts each value through ImportValue. Member types go
 * in before members, products last; any failure or cancel leaves the transaction uncommitted and
 * zeroes the counts.
 */
#include "memberimport.h"

#include "importvalue.h"

#include "shared/data/saves/currentoperator.h"
#include "shared/data/sessions/database.h"
#include "shared/data/names/namedentry.h"
#include "shared/data/names/shownname.h"
#include "shared/data/saves/rowvalues.h"
#include "shared/data/names/textfold.h"

namespace MemberImport {
namespace {

// Checked case-sensitively against the member table's column names, unlike columnIndex, which
// ignores case.
const QString ownFormatMark = QStringLiteral("HY_KLX");

// Columns copied from an own-format source's other tables, by equal names.
const QStringList productColumns = {QStringLiteral("Product_no"), QStringLiteral("product"), QStringLiteral("dw"),
                                    QStringLiteral("price"),      QStringLiteral("Jifen"),   QStringLiteral("description"),
                                    QStringLiteral("YFprice")};
// Copied by equal names, so a column the source table lacks is skipped by copiesOf.
const QStringList memberTypeColumns = {QStringLiteral("client_type"), QStringLiteral("jfxx"), QStringLiteral("jfsx"),
                                       QStringLiteral("Zkrate"), QStringLiteral("py_code")};

// Source columns are found by name without regard to letter case, as the
// source database resolves them.
int columnIndex(const QStringList &columns, const QString &name)
{
    // Returns the first match; -1 marks a missing column for every caller.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One column copy: target is a column name of the target table, source an index into each source
// row's values.
struct Copy
{
    QString target;
    int source;
};

// The copies whose source column exists; a mapped name the source lacks
// leaves its column unwritten in every row.
QList<Copy> copiesOf(const QStringList &sourceColumns, const QList<QPair<QString, QString>> &targetFromSource)
{
    // A blank source name is skipped. For example, mapping {HY_XM, " name "} over source columns
    // {ID, Name} gives {HY_XM, 1}.
    QList<Copy> copies;
    for (const auto &[target, sourceName] : targetFromSource) {
        const int index = columnIndex(sourceColumns, sourceName.trimmed());
        if (!sourceName.trimmed().isEmpty() && index >= 0)
            copies.append({target, index});
    }
    return copies;
}

QList<QPair<QString, QString>> sameNames(const QStringList &columns)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &c : columns)
        pairs.append({c, c});
    return pairs;
}

void copyInto(RowValues &row, const TableDef &table, const QList<Copy> &copies, const QVariantList &values)
{
    // A target the table does not define, or an index past this row's values, is skipped. A value
    // that ImportValue turns into null is left unset rather than written as null, and the column's
    // defined name is used.
    for (const Copy &copy : copies) {
        const ColumnDef *column = table.column(copy.target);
        if (!column || copy.source >= values.size())
            continue;
        const QVariant v = ImportValue::forColumn(column->kind, values.at(copy.source));
        if (!v.isNull())
            row.setValue(column->name, v);
    }
}

// Appends rows and counts every source row read against the combined total of all tables, so one
// progress run spans member types, members and products. The first write error or a cancel is kept
// and ends the append.
class Run
{
public:
    Run(Db::Connection db, const Progress &progress, qint64 total)
        : m_db(db), m_progress(progress), m_total(total)
    {
    }

    // Appends a row per source row, but those `keep` refuses; false when a
    // write failed or the operator cancelled.
    bool append(SourceTable &source, const TableDef &table, const QList<Copy> &copies,
                const std::function<void(RowValues &, const QVariantList &)> &stamp, int &count,
                const std::function<bool(const RowValues &)> &keep = {})
    {
        QVariantList values;
        while (source.next(values)) {
            // Each row starts fresh from the table definition, takes the copied values, then stamp
            // may overwrite them before keep decides.
            RowValues row(table);
            copyInto(row, table, copies, values);
            if (stamp)
                stamp(row, values);
            if (!keep || keep(row)) {
                const Result written = Db::run(m_db, row.insertSql());
                if (!written) {
                    m_failure = written.error;
                    return false;
                }
                ++count;
            }
            // Rows refused by keep are not written but still count as done, so progress reaches
            // the total.
            ++m_done;
            // The reported total is never below done, in case a source yields more rows than it
            // reported.
            if (m_progress && !m_progress(m_done, qMax(m_total, m_done))) {
                m_cancelled = true;
                return false;
            }
        }
        return true;
    }

    bool cancelled() const { return m_cancelled; }
    QString failure() const { return m_failure; }

private:
    Db::Connection m_db;
    Progress m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    bool m_cancelled = false;
    QString m_failure;
};

// An own-format source's second table: absent tables add nothing, but a
// table that is there and cannot be read stops the import.
bool openOptional(ImportSource &source, const QString &name, std::unique_ptr<SourceTable> &table)
{
    // The table is opened only if the source lists it, compared without case. When it is absent,
    // this returns true with table left null; it returns false when the table is listed but cannot
    // be opened.
    bool listed = false;
    for (const QString &t : source.tables())
        listed = listed || t.compare(name, Qt::CaseInsensitive) == 0;
    if (!listed)
        return true;
    table = source.table(name);
    return table != nullptr;
}

} // namespace

const QList<Box> &boxes()
{
    static const QList<Box> all = {
        {QStringLiteral("Text1"), QStringLiteral("HY_XM")},     {QStringLiteral("Text2"), QStringLiteral("HY_DZ")},
        {QStringLiteral("Text3"), QStringLiteral("HY_NO")},     {QStringLiteral("Text4"), QStringLiteral("HY_XB")},
        {QStringLiteral("Text5"), QStringLiteral("HY_DH")},     {QStringLiteral("text6"), QStringLiteral("HY_DQRQ")},
        {QStringLiteral("Text7"), QStringLiteral("HY_mobil")},  {QStringLiteral("Text8"), QStringLiteral("HY_YB")},
        {QStringLiteral("Text9"), QStringLiteral("HY_email")},  {QStringLiteral("Text10"), QStringLiteral("HY_BZ")},
        {QStringLiteral("IDCARD"), QStringLiteral("HY_ZJH")},   {QStringLiteral("SR"), QStringLiteral("HY_SR")},
        {QStringLiteral("KRX"), QStringLiteral("HY_LB")},       {QStringLiteral("bkrq"), QStringLiteral("HY_BKRQ")},
        {QStringLiteral("ljxh"), QStringLiteral("HY_ZJE")},     {QStringLiteral("ljjf"), QStringLiteral("HY_JF")},
        {QStringLiteral("kye"), QStringLiteral("HY_YE")},
    };
    return all;
}

Outcome run(Db::Connection db, ImportSource &source, const Request &request, const Progress &progress)
{
    // Status starts as Imported and is overwritten by each early exit; the counts are cleared at
    // the end unless it stayed Imported.
    Outcome outcome;
    outcome.table = request.table.trimmed();
    if (outcome.table.isEmpty()) {
        outcome.status = Status::NoTableChosen;
        return outcome;
    }
    const std::unique_ptr<SourceTable> members = source.table(outcome.table);
    if (!members) {
        outcome.status = Status::TableUnreadable;
        return outcome;
    }
    const QStringList columns = members->columns();
    outcome.ownFormat = columns.contains(ownFormatMark, Qt::CaseSensitive);

    std::unique_ptr<SourceTable> products, memberTypes;
    if (outcome.ownFormat) {
        // Each optional table is opened into its own pointer through the pair; on failure the
        // outcome names that table.
        for (auto [name, table] : {std::pair{QStringLiteral("product"), &products},
                                   std::pair{QStringLiteral("client_type"), &memberTypes}}) {
            if (!openOptional(source, name, *table)) {
                outcome.status = Status::TableUnreadable;
                outcome.table = name;
                return outcome;
            }
        }
    }

    const TableDef *company = Schema::mainTable(QStringLiteral("company"));
    const TableDef *product = Schema::mainTable(QStringLiteral("product"));
    const TableDef *clientType = Schema::mainTable(QStringLiteral("client_type"));
    // The connection and all three table definitions must exist before any transaction starts.
    if (!db.isValid() || !company || !product || !clientType) {
        outcome.status = Status::WriteFailed;
        outcome.reason = Reason::noDatabase();
        return outcome;
    }

    // Everything below writes inside this transaction; returning before commit leaves it
    // uncommitted.
    Db::Transaction transaction(db);
    if (!transaction.isActive()) {
        outcome.status = Status::WriteFailed;
        outcome.reason = transaction.failure().error;
        return outcome;
    }

    // Adds the row counts of every opened table. For example, 100 members, 20 products and 5 types
    // give 125, which progress receives as the total.
    const qint64 total = members->rowCount() + (products ? products->rowCount() : 0)
                         + (memberTypes ? memberTypes->rowCount() : 0);
    Run run(db, progress, total);

    // One product and one member type per name: a row named as one the shop
    // holds, or as one imported before it, stays out, counted.
    auto held = [&](const NamedEntry::List &list) {
        // Reads the names the shop holds; on a failed read the reason is stored, and the empty
        // result ends the import as WriteFailed.
        std::optional<NamedEntry::Chooser> names = NamedEntry::Chooser::read(db, list);
        if (!names)
            outcome.reason = Db::readFailed(db).error;
        return names;
    };
    auto newName = [](NamedEntry::Chooser &names, const QString &column, int &leftOut) {
        // The filter captures names and leftOut by reference, so both must outlive the append. A
        // row without the column is kept, and a name with any reading already held is counted out.
        // A kept name is added, so a later duplicate in the same source is refused.
        return [&names, column, &leftOut](const RowValues &row) {
            if (!row.contains(column))
                return true;
            const QString name = row.value(column).toString();
            if (!names.readings(name).isEmpty()) {
                ++leftOut;
                return false;
            }
            names.add(name);
            return true;
        };
    };
    // A name is stored as the eye reads it (ShownName).
    auto shown = [](const QString &column) {
        // Used as a stamp: the column is rewritten only when the row has it.
        return [column](RowValues &row, const QVariantList &) {
            if (row.contains(column))
                row.setValue(column, ShownName::of(row.value(column).toString()));
        };
    };
    // Sources not in the own format get an empty Chooser, so types always holds a value and no
    // names are read.
    std::optional<NamedEntry::Chooser> types = outcome.ownFormat ? held(NamedEntry::memberTypes()) : NamedEntry::Chooser();
    bool ok = types.has_value();
    // The member types first: a member brought with a type that reads as
    // one the shop holds takes that type's name, so that it finds its type.
    if (ok && memberTypes)
        ok = run.append(*memberTypes, *clientType, copiesOf(memberTypes->columns(), sameNames(memberTypeColumns)),
                        shown(QStringLiteral("client_type")),
                        outcome.memberTypes, newName(*types, QStringLiteral("client_type"), outcome.memberTypesLeftOut));

    // The source's HY_LB index, only for own-format sources; -1 leaves the member's type to the
    // mapping.
    const int memberType = outcome.ownFormat ? columnIndex(columns, QStringLiteral("HY_LB")) : -1;
    const QString operatorName = request.operatorName;
    // Every member gets the operator as owner under HY_CZZ and HY_KZT set to 可用, overriding any
    // mapped value, and its HY_XM is put in shown form.
    auto stampMember = [&](RowValues &row, const QVariantList &values) {
        CurrentOperator::setOwner(row, QStringLiteral("HY_CZZ"), operatorName);
        row.setValue(QStringLiteral("HY_KZT"), QStringLiteral("可用"));
        shown(QStringLiteral("HY_XM"))(row, values);
        // For own-format sources, the type is taken from the source's HY_LB even when the mapping
        // also fed that column; a null value is written as is.
        if (memberType >= 0 && memberType < values.size()) {
            QVariant type = ImportValue::forColumn(ColumnKind::Text, values.at(memberType));
            // The shop's type it names; its own text where it names none,
            // twins' included: never one of them guessed.
            if (!type.isNull()) {
                const QString named = types->named(type.toString());
                // Without a held type, the source text is stored in its shown form, like a brought
                // type's name.
                type = named.isEmpty() ? ShownName::of(type.toString()) : named;
            }
            row.setValue(QStringLiteral("HY_LB"), type);
        }
    };
    // Members are appended only if the type step succeeded; ok short-circuits every later step.
    ok = ok && run.append(*members, *company, copiesOf(columns, request.mapping), stampMember, outcome.members);
    if (ok && products) {
        // Product names are read only when a products table was opened and every earlier step
        // succeeded.
        std::optional<NamedEntry::Chooser> names = held(NamedEntry::products());
        ok = names.has_value();
        ok = ok && run.append(*products, *product, copiesOf(products->columns(), sameNames(productColumns)),
                              shown(QStringLiteral("product")),
                              outcome.products, newName(*names, QStringLiteral("product"), outcome.productsLeftOut));
    }
    if (!ok) {
        // A failed name read also lands here as WriteFailed and keeps its own reason, since
        // run.failure() is used only when no reason is set.
        outcome.status = run.cancelled() ? Status::Cancelled : Status::WriteFailed;
        if (outcome.reason.isEmpty())
            outcome.reason = run.failure();
    } else if (const Result committed = transaction.commit(); !committed) {
        outcome.status = Status::WriteFailed;
        outcome.reason = committed.error;
    }
    // Any status but Imported zeroes all counts, matching the message that nothing was imported.
    if (outcome.status != Status::Imported)
        outcome.members = outcome.products = outcome.productsLeftOut = outcome.memberTypes = outcome.memberTypesLeftOut = 0;
    return outcome;
}

QString message(const Outcome &outcome)
{
    switch (outcome.status) {
    case Status::Imported: {
        QString said = QStringLiteral("数据已成功导入!");
        // A line is added for each kind of left-out name only when some were left out.
        if (outcome.productsLeftOut > 0)
            said += QStringLiteral("\n有 %1 个产品与已有的产品同名，没有导入。").arg(outcome.productsLeftOut);
        if (outcome.memberTypesLeftOut > 0)
            said += QStringLiteral("\n有 %1 个会员类别与已有的会员类别同名，没有导入。").arg(outcome.memberTypesLeftOut);
        return said;
    }
    case Status::NoTableChosen: return QStringLiteral("请先选择要导入的数据表");
    case Status::TableUnreadable:
        return QStringLiteral("无法读取数据表“%1”，没有导入任何数据。").arg(outcome.table);
    case Status::WriteFailed: return QStringLiteral("导入失败：%1\n没有导入任何数据。").arg(outcome.reason);
    case Status::Cancelled: return QStringLiteral("导入已取消，没有导入任何数据。");
    }
    return {};
}

QString unreadableSource()
{
    return QStringLiteral("无法打开该数据库文件：文件不存在、已损坏、设有密码或不是Access数据库文件。");
}

} // namespace MemberImport
