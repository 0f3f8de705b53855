/*
 * Provides a read-only virtual table, sqlite_dbpage, with one row per page of a database file.
 * Each row holds pgno, the page's raw bytes as data, and a hidden schema column naming the
 * attached database. bestIndex tells SQLite which constraints it takes, and filter opens that
 * schema's file and sets the range of pages. next, eof and column walk the range, reading each
 * page straight from the file. installWhereMissing registers the module only when the SQLite build
 * lacks its own.
 */
#include "shared/data/schema/rawpagestable.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace RawPagesTable {
namespace {

// Column numbers follow the order declared in connect. Because schema is HIDDEN, it acts as the
// table-valued argument, as in sqlite_dbpage('aux').
enum Column { Pgno = 0, Data = 1, Schema = 2 };
// What xBestIndex hands xFilter in idxNum.
enum Given { SchemaGiven = 1, PageGiven = 2 };

struct Table : sqlite3_vtab
{
    sqlite3 *db = nullptr;
};

struct Cursor : sqlite3_vtab_cursor
{
    // Descriptor of the schema's file; each filter opens it anew, and the next filter or the
    // destructor closes it.
    int file = -1;
    std::string schema;
    int pageSize = 4096;
    // pgno is the current page and last the final one, inclusive; the scan ends once pgno passes
    // last.
    sqlite3_int64 pgno = 1;
    sqlite3_int64 last = 0;
    std::vector<unsigned char> page;

    ~Cursor()
    {
        if (file >= 0)
            ::close(file);
    }
};

Table *tableOf(sqlite3_vtab_cursor *cursor)
{
    return static_cast<Table *>(cursor->pVtab);
}

int fail(sqlite3_vtab_cursor *cursor, int code, const char *what)
{
    // Frees any earlier message so only the latest is kept; SQLite reports it as the statement's
    // error.
    sqlite3_free(cursor->pVtab->zErrMsg);
    cursor->pVtab->zErrMsg = sqlite3_mprintf("sqlite_dbpage: %s", what);
    return code;
}

int connect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **made, char **)
{
    // The declared column order fixes the numbers in Column.
    if (const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(pgno, data, schema HIDDEN)"); rc != SQLITE_OK)
        return rc;
    auto *table = new (std::nothrow) Table{};
    if (!table)
        return SQLITE_NOMEM;
    table->db = db;
    *made = table;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab *table)
{
    delete static_cast<Table *>(table);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int schema = -1;
    int page = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        // Only equality can pin a schema or a page, and other operators are left for SQLite to
        // test per row. Returning SQLITE_CONSTRAINT for an unusable schema makes SQLite drop that
        // plan.
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (c.iColumn == Schema) {
            // The schema is needed to know which file to read.
            if (!c.usable)
                return SQLITE_CONSTRAINT;
            schema = i;
        } else if ((c.iColumn == Pgno || c.iColumn < 0) && c.usable) {
            // Reached for pgno or for the rowid (a column below zero), which rowid() makes equal
            // to pgno.
            page = i;
        }
    }
    int argument = 1;
    info->idxNum = 0;
    info->estimatedCost = 1.0e6;
    if (schema >= 0) {
        // Arguments are numbered in this order, schema before page, which is how filter finds them
        // in argv. omit spares SQLite a second check of the same constraint.
        info->aConstraintUsage[schema].argvIndex = argument++;
        info->aConstraintUsage[schema].omit = 1;
        info->idxNum |= SchemaGiven;
    }
    if (page >= 0) {
        info->aConstraintUsage[page].argvIndex = argument++;
        info->aConstraintUsage[page].omit = 1;
        info->idxNum |= PageGiven;
        // The low cost steers the planner to the single-page lookup rather than a full scan.
        info->estimatedCost = 1.0;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    }
    // Pages come in their order.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn <= Pgno && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int open(sqlite3_vtab *, sqlite3_vtab_cursor **made)
{
    auto *cursor = new (std::nothrow) Cursor{};
    if (!cursor)
        return SQLITE_NOMEM;
    *made = cursor;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor *cursor)
{
    delete static_cast<Cursor *>(cursor);
    return SQLITE_OK;
}

// The page size the file's header gives; SQLite's default when the header
// is damaged.
int pageSizeOf(int file)
{
    unsigned char header[18] = {};
    // A file shorter than the header, an empty one for instance, also falls back to 4096.
    if (::pread(file, header, sizeof header, 0) != ssize_t(sizeof header))
        return 4096;
    // Bytes 16 and 17 of the SQLite header hold the page size, big-endian: 0x10 0x00 gives 4096,
    // and the value 1 stands for 65536.
    const int size = header[16] << 8 | header[17];
    if (size == 1)
        return 65536;
    const bool powerOfTwo = size >= 512 && size <= 32768 && (size & (size - 1)) == 0;
    return powerOfTwo ? size : 4096;
}

int filter(sqlite3_vtab_cursor *base, int given, const char *, int, sqlite3_value **argv)
{
    auto *cursor = static_cast<Cursor *>(base);
    // A cursor can be filtered again, so the file of an earlier scan is closed first.
    if (cursor->file >= 0) {
        ::close(cursor->file);
        cursor->file = -1;
    }
    const unsigned char *schema = (given & SchemaGiven) ? sqlite3_value_text(argv[0]) : nullptr;
    // Without a schema constraint, the main database is read.
    cursor->schema = schema ? reinterpret_cast<const char *>(schema) : "main";
    const char *path = sqlite3_db_filename(tableOf(cursor)->db, cursor->schema.c_str());
    if (!path)
        return fail(cursor, SQLITE_ERROR, "no such schema");
    // An in-memory or temporary database has an empty file name.
    if (!*path)
        return fail(cursor, SQLITE_ERROR, "the database is no file");
    cursor->file = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (cursor->file < 0 || ::fstat(cursor->file, &st) != 0)
        return fail(cursor, SQLITE_CANTOPEN, std::strerror(errno));
    cursor->pageSize = pageSizeOf(cursor->file);
    cursor->page.assign(std::size_t(cursor->pageSize), 0);
    // Rounded up, so a trailing partial page counts: 10000 bytes with 4096-byte pages give 3
    // pages.
    const sqlite3_int64 pages = (sqlite3_int64(st.st_size) + cursor->pageSize - 1) / cursor->pageSize;
    cursor->pgno = 1;
    cursor->last = pages;
    if (given & PageGiven) {
        const sqlite3_int64 asked = sqlite3_value_int64(argv[(given & SchemaGiven) ? 1 : 0]);
        cursor->pgno = asked;
        // A page outside 1..pages sets last below pgno, so eof is true at once and no row comes
        // back. Asking for page 12 of 10 gives pgno 12 and last 11.
        cursor->last = asked >= 1 && asked <= pages ? asked : asked - 1;
    }
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor *cursor)
{
    ++static_cast<Cursor *>(cursor)->pgno;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor *base)
{
    const auto *cursor = static_cast<Cursor *>(base);
    return cursor->pgno > cursor->last;
}

int column(sqlite3_vtab_cursor *base, sqlite3_context *context, int which)
{
    auto *cursor = static_cast<Cursor *>(base);
    switch (which) {
    case Pgno:
        sqlite3_result_int64(context, cursor->pgno);
        return SQLITE_OK;
    case Data: {
        // A page the file ends inside of reads as zeros beyond its end.
        std::fill(cursor->page.begin(), cursor->page.end(), 0);
        const off_t at = off_t(cursor->pgno - 1) * cursor->pageSize;
        // A short read near the file's end is no error; the zeros filled above stand for the
        // missing bytes.
        if (::pread(cursor->file, cursor->page.data(), cursor->page.size(), at) < 0)
            return fail(cursor, SQLITE_IOERR, std::strerror(errno));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since page is reused for the next row.
        sqlite3_result_blob(context, cursor->page.data(), int(cursor->page.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    default:
        // Column 2, the hidden schema, reports the name filter used, which is main when none was
        // given.
        sqlite3_result_text(context, cursor->schema.c_str(), -1, SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
}

int rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *id)
{
    *id = static_cast<Cursor *>(cursor)->pgno;
    return SQLITE_OK;
}

// Eponymous only: there when named, never made with CREATE VIRTUAL TABLE.
const sqlite3_module module = {
    0,          // iVersion
    nullptr,    // xCreate
    connect,    // xConnect
    bestIndex,  // xBestIndex
    disconnect, // xDisconnect
    disconnect, // xDestroy
    open,       // xOpen
    close,      // xClose
    filter,     // xFilter
    next,       // xNext
    eof,        // xEof
    column,     // xColumn
    rowid,      // xRowid
    nullptr,    // xUpdate
    nullptr,    // xBegin
    nullptr,    // xSync
    nullptr,    // xCommit
    nullptr,    // xRollback
    nullptr,    // xFindFunction
    nullptr,    // xRename
    nullptr,    // xSavepoint
    nullptr,    // xRelease
    nullptr,    // xRollbackTo
    nullptr,    // xShadowName
};

} // namespace

// True when the build has its own sqlite_dbpage or this module registers; false only when
// registration fails.
bool installWhereMissing(sqlite3 *db)
{
    // Asked of the build, not with a statement: a failed one would leave its
    // error on a connection SQLite is still opening.
    return sqlite3_compileoption_used("ENABLE_DBPAGE_VTAB")
           || sqlite3_create_module(db, "sqlite_dbpage", &module, nullptr) == SQLITE_OK;
}

} // namespace RawPagesTable
