/*
 * Writes the member export workbook with libxlsxwriter. write checks the connection and the
 * folder, removes the old file, and has writeWorkbook fill a temporary ".part" file. That file is
 * renamed onto the target only after the workbook has closed without error. The columns table
 * drives the SELECT, the header row and the cell kinds, so a member's n-th read cell lands in
 * sheet column n. RowReader streams the rows into writeCell one at a time.
 */
#include "memberexport.h"

#include "shared/data/values/conversions.h"
#include "shared/data/sessions/database.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/files/filemodes.h"
#include "shared/data/files/folders.h"
#include "shared/data/sessions/rowreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace MemberExport {
namespace {

// writeCell treats only Date specially. Text and Number cells are written according to the type of
// the value read.
enum class Kind { Text, Date, Number };

struct Column
{
    const char *caption;
    const char *column;
    Kind kind = Kind::Text;
};

// Position matters: an entry's index is both its place in the SELECT list and its sheet column.
const Column columns[] = {
    {"编号", "HY_NO"},        {"姓名", "HY_XM"},          {"性别", "HY_XB"},
    {"职业", "HY_ZY"},        {"地址", "HY_DZ"},          {"生日", "HY_SR", Kind::Date},
    {"电话", "HY_DH"},        {"手机", "HY_Mobil"},       {"Email", "HY_email"},
    {"证件", "HY_ZJ"},        {"证件号", "HY_ZJH"},       {"消费方式", "HY_KLX"},
    {"卡类别", "HY_LB"},      {"办卡日期", "HY_BKRQ", Kind::Date}, {"到期日期", "HY_DQRQ", Kind::Date},
    {"卡状态", "HY_KZT"},     {"余额", "HY_YE", Kind::Number}, {"积分", "HY_JF", Kind::Number},
    {"剩余次数", "HY_CS", Kind::Number}, {"总消费", "HY_ZJE", Kind::Number}, {"备注", "HY_BZ"},
};

// The longest text a cell takes.
constexpr int cellTextMax = 32767;

// Closes the workbook on every early return.
struct WorkbookCloser
{
    void operator()(lxw_workbook *wb) const { workbook_close(wb); }
};

QString xlsxError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Keeps the last list's condition but selects the export columns. With an empty condition, or an
// empty order, it sorts by HY_ID.
BoundSql statement(const ListQuery &last)
{
    QStringList select;
    for (const Column &c : columns)
        select << QLatin1String(c.column);
    // Without a condition the members come in the order they were added.
    const bool conditioned = !last.where.isEmpty();
    const ListQuery q{select.join(QLatin1Char(',')), QStringLiteral("company"), last.where,
                      conditioned && !last.orderBy.isEmpty() ? last.orderBy : QStringLiteral("HY_ID"),
                      QStringLiteral("HY_ID")};
    return q.sql();
}

// One cell; what the library said when it refused it.
lxw_error writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, Kind kind, const QVariant &value,
                    lxw_format *dateFormat)
{
    // A null value leaves its cell blank.
    if (value.isNull())
        return LXW_NO_ERROR;
    if (kind == Kind::Date) {
        // Only year, month and day are kept. Date text that cannot be parsed falls through and is
        // written like any other value.
        if (const auto moment = Convert::toDateTime(value.toString())) {
            lxw_datetime when{moment->date().year(), moment->date().month(), moment->date().day(), 0, 0, 0.0};
            return worksheet_write_datetime(sheet, row, col, &when, dateFormat);
        }
    }
    const auto type = value.typeId();
    // Only double, int and long long values become numbers; every other type is written as text.
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
        return worksheet_write_number(sheet, row, col, value.toDouble(), nullptr);
    const QString text = value.toString().left(cellTextMax);
    // Empty text writes no cell, the same as a null value.
    if (text.isEmpty())
        return LXW_NO_ERROR;
    return worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
}

// A workbook that could not be written: it is a file, not the database.
QString exportNotWritten()
{
    return QStringLiteral("无法写入导出文件");
}

Result writeWorkbook(Db::Connection db, const ListQuery &last, const QString &path,
                     const std::function<void(qint64 rows)> &progress)
{
    // In constant-memory mode the library needs rows written in ascending order. The header
    // therefore goes first, and each member row follows in the order it is read.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as written: any number of members
    // The path is encoded with QFile::encodeName into the file system's byte form.
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!book)
        return Result::failed(exportNotWritten(), QStringLiteral("无法建立工作簿"));
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "data");
    lxw_format *dateFormat = workbook_add_format(book.get());
    format_set_num_format(dateFormat, "yyyy/m/d");
    // The date format is checked together with the sheet. Either one missing fails the export
    // before any row is read.
    if (!sheet || !dateFormat)
        return Result::failed(exportNotWritten(), QStringLiteral("无法建立工作表"));

    lxw_col_t col = 0;
    for (const Column &c : columns) {
        // A header cell that fails stops the export before the database is read.
        if (lxw_error e = worksheet_write_string(sheet, 0, col++, c.caption, nullptr))
            return Result::failed(exportNotWritten(), xlsxError(e));
    }
    // Each row is written as it is read: the members are never all in memory.
    lxw_row_t row = 1;
    Result written = Result::done();
    QString why;
    // The callback cannot stop the reader. After the first failure, `written` is false, so every
    // later row returns at once.
    const bool read = RowReader::eachRow(db, statement(last), [&](const QList<RowReader::Cell> &cells) {
        if (!written)
            return;
        // Rows start at 1 under the header, so at most LXW_ROW_MAX - 1 members fit.
        if (row >= LXW_ROW_MAX) {
            written = Result::failed(exportNotWritten(), QStringLiteral("会员数超过工作表的行数"));
            return;
        }
        // Bounded by both the column count and the cell count, so a short row leaves its trailing
        // cells blank.
        for (lxw_col_t c = 0; c < lxw_col_t(std::size(columns)) && c < lxw_col_t(cells.size()); ++c) {
            if (lxw_error e = writeCell(sheet, row, c, columns[c].kind, cells.at(c).toVariant(), dateFormat)) {
                written = Result::failed(exportNotWritten(), xlsxError(e));
                return;
            }
        }
        ++row;
        // Members written so far is row - 1. Progress is reported when row reaches a multiple of
        // 5000, for example 4999 members at row 5000.
        if (progress && row % 5000 == 0)
            progress(row - 1);
    }, &why);
    // A read failure is reported ahead of any write failure.
    if (!read)
        return Result::failed(Reason::readFailed(), why);
    if (!written)
        return written;
    // release() hands the workbook over, so the deleter does not close it a second time. Data is
    // flushed here, so a disk failure can still show up at this point.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        return Result::failed(exportNotWritten(), xlsxError(closed));
    return Result::done();
}

} // namespace

QString defaultPath()
{
    return DataFolder::file(QStringLiteral("Export2excel.xlsx"));
}

// The path is shown with native separators.
QString notOpened(const QString &path)
{
    return QStringLiteral("会员资料已经导出到 %1。本机没有找到能打开它的电子表格程序：请安装一个（例如 LibreOffice Calc），"
                          "或者把这个文件复制到有电子表格程序的电脑上打开。")
        .arg(QDir::toNativeSeparators(path));
}

const QStringList &captions()
{
    // Built once from the columns table, decoded from UTF-8.
    static const QStringList all = [] {
        QStringList out;
        for (const Column &c : columns)
            out << QString::fromUtf8(c.caption);
        return out;
    }();
    return all;
}

Result write(Db::Connection db, const ListQuery &lastMemberQuery, const QString &path,
             const std::function<void(qint64 rows)> &progress)
{
    if (!db.isValid())
        return Result::failed(Reason::noDatabase());
    const QFileInfo target(path);
    // Creates the target's folder if it is missing.
    if (!FileModes::makeFolder(target.absolutePath()))
        return Result::failed(Reason::noFolder(), QDir::toNativeSeparators(target.absolutePath()));
    // The previous export goes first, so that no old file is taken for the new one.
    if (target.exists()) {
        QFile old(path);
        if (!old.remove()) {
            // When the target is a folder, the message says so instead of giving the QFile error
            // text.
            const QString why = target.isDir() ? QStringLiteral("那里是一个文件夹") : old.errorString();
            return Result::failed(QStringLiteral("无法替换以前导出的文件 %1").arg(QDir::toNativeSeparators(path)), why);
        }
    }

    // Written beside the target under a name of its own, then renamed: a
    // workbook that fails half way never takes the export's name.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/Export2excel-XXXXXX.part"));
    // Until the rename, the part file is deleted when `part` goes out of scope, so a failed export
    // leaves no part file behind.
    part.setAutoRemove(true);
    if (!part.open())
        return Result::failed(exportNotWritten(), part.errorString());
    // Opened only to create a unique name, then closed so that libxlsxwriter can write the file by
    // that name.
    part.close();
    const Result written = writeWorkbook(db, lastMemberQuery, part.fileName(), progress);
    if (!written)
        return written;
    // On failure the reason is the C library's text for errno.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return Result::failed(exportNotWritten(), QString::fromLocal8Bit(std::strerror(errno)));
    // The file now lives under `path`, so auto-remove is switched off and the temporary object
    // leaves it alone.
    part.setAutoRemove(false);
    FileModes::settle(path);
    return Result::done();
}

} // namespace MemberExport
