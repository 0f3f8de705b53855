#include "rawsqlite.h"

#include "shared/data/sqlitefunctions.h"

#include <QFile>

#include <sqlite3.h>

struct RawSqlite::Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

RawSqlite::RawSqlite(const QString &path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_close(m_handle);
        m_handle = nullptr;
        return;
    }
    // As the program's connection: a busy timeout, rollback journal.
    sqlite3_busy_timeout(m_handle, 5000);
    sqlite3_exec(m_handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // The program's own functions, which its statements call.
    SqliteFunctions::install(m_handle);
}

RawSqlite::~RawSqlite()
{
    sqlite3_close(m_handle);
}

bool RawSqlite::prepare(const BoundSql &sql, Statement &statement)
{
    const QByteArray text = sql.sql.toUtf8();
    if (!m_handle || sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement.handle, nullptr) != SQLITE_OK) {
        m_error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("not open");
        return false;
    }
    for (int i = 0; i < sql.values.size(); ++i) {
        const QVariant &v = sql.values.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement.handle, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool: rc = sqlite3_bind_int64(statement.handle, i + 1, v.toLongLong()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(statement.handle, i + 1, v.toDouble()); break;
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text(statement.handle, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            return false;
        }
    }
    return true;
}

qint64 RawSqlite::rows(const BoundSql &sql)
{
    Statement s;
    if (!prepare(sql, s))
        return -1;
    qint64 count = 0;
    // What a reader of the values would touch; kept so the reads stay.
    volatile qint64 sink = 0;
    int rc;
    while ((rc = sqlite3_step(s.handle)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(s.handle);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s.handle, c)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(s.handle, c); break;
            case SQLITE_FLOAT: sink = sink + qint64(sqlite3_column_double(s.handle, c)); break;
            case SQLITE_TEXT: {
                // Every byte, as anything that shows or keeps the text reads it.
                const auto *text = sqlite3_column_text(s.handle, c);
                const int bytes = sqlite3_column_bytes(s.handle, c);
                unsigned char sum = 0;
                for (int i = 0; i < bytes; ++i)
                    sum += text[i];
                sink = sink + bytes + sum;
                break;
            }
            default: break;
            }
        }
        ++count;
    }
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        return -1;
    }
    return count;
}

std::vector<qint64> RawSqlite::keys(const BoundSql &sql)
{
    std::vector<qint64> out;
    Statement s;
    if (!prepare(sql, s))
        return out;
    while (sqlite3_step(s.handle) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(s.handle, 0));
    return out;
}

bool RawSqlite::exec(const BoundSql &sql)
{
    Statement s;
    if (!prepare(sql, s))
        return false;
    int rc;
    while ((rc = sqlite3_step(s.handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        return false;
    }
    return true;
}
