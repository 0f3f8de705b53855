// libmdb's header needs glib's first, and both before Qt's.
#include <glib.h>
#include <mdbtools.h>

#include "accessfile.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <vector>

namespace {

// libmdb writes numbers with printf, so they are read in the C locale
// whatever locale the program runs under.
class CNumbers
{
public:
    // uselocale changes only the calling thread's locale. If newlocale fails nothing changes, and
    // numbers are read in whatever locale is current.
    CNumbers()
        : m_c(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr)))
    {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumbers()
    {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_c;
    locale_t m_previous = nullptr;
};

// Used as both the date and the short-date format in open, so every date column reaches typedValue
// in the form its Qt pattern parses.
const char *const dateFormat = "%Y-%m-%d %H:%M:%S";

QVariant typedValue(int type, const char *text)
{
    const QString s = QString::fromUtf8(text);
    bool ok = false;
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO:
        return s;
    case MDB_BOOL:
        // True only for "1", because open asks libmdb to write booleans as numbers.
        return s == QLatin1String("1");
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: {
        const qlonglong n = s.toLongLong(&ok);
        // Text that does not parse gives a null value rather than 0.
        return ok ? QVariant(n) : QVariant();
    }
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC: {
        // QLocale::c() reads a point as the decimal separator, matching the C-locale text written
        // during next.
        const double d = QLocale::c().toDouble(s, &ok);
        return ok ? QVariant(d) : QVariant();
    }
    case MDB_DATETIME: {
        const QDateTime moment = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    default:
        return {}; // pictures, binary data, replication ids
    }
}

class MdbTable : public SourceTable
{
public:
    MdbTable(MdbHandle *mdb, MdbTableDef *table)
        : m_table(table)
    {
        // Each column is bound to its own zeroed buffer of the handle's bind size, with columns
        // numbered from 1 for mdb_bind_column. Every fetch writes the column's text into that
        // buffer and its length into m_lengths.
        const size_t size = mdb->bind_size;
        m_buffers.resize(table->num_cols);
        m_lengths.assign(table->num_cols, 0);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            m_columns << QString::fromUtf8(column->name);
            m_types.push_back(column->col_type);
            m_buffers[i] = static_cast<char *>(g_malloc0(size));
            mdb_bind_column(table, int(i) + 1, m_buffers[i], &m_lengths[i]);
        }
    }
    ~MdbTable() override
    {
        for (char *buffer : m_buffers)
            g_free(buffer);
        // The table definition passed to the constructor is owned from then on and freed together
        // with the buffers.
        mdb_free_tabledef(m_table);
    }

    QStringList columns() const override { return m_columns; }
    // Taken from the table definition, not counted from fetched rows.
    qint64 rowCount() const override { return m_table->num_rows; }

    bool next(QVariantList &values) override
    {
        // Held across the fetch, which formats the bound values, and across the parsing below.
        CNumbers numbers;
        if (!mdb_fetch_row(m_table))
            return false;
        values.clear();
        values.reserve(m_columns.size());
        for (size_t i = 0; i < m_buffers.size(); ++i)
            values << (m_lengths[i] > 0 ? typedValue(m_types[i], m_buffers[i]) : QVariant());
        return true;
    }

private:
    MdbTableDef *m_table;
    QStringList m_columns;
    std::vector<int> m_types;
    std::vector<char *> m_buffers;
    std::vector<int> m_lengths;
};

bool isUserTable(const MdbCatalogEntry *entry)
{
    // Catalog entries also name other kinds of object; only tables that are not system tables
    // count.
    return entry->object_type == MDB_TABLE && !mdb_is_system_table(const_cast<MdbCatalogEntry *>(entry));
}

// A Jet 3 file keeps its text in the code page of the machine that wrote
// it (GBK on a Chinese Windows); libmdb assumes Western European unless told.
void useCodePageOfFile(MdbHandle *mdb)
{
    const unsigned codePage = mdb->f->code_page;
    // Skipped for Jet 4, for a code page of 0 or 1252, and when the variable is already set, so a
    // value set beforehand is not overridden.
    if (!IS_JET3(mdb) || codePage == 0 || codePage == 1252 || std::getenv("MDB_JET3_CHARSET"))
        return;
    // Example: code page 936 gives "CP936". The variable is set only around the converter's
    // re-initialisation and removed again.
    const QByteArray charset = "CP" + QByteArray::number(codePage);
    setenv("MDB_JET3_CHARSET", charset.constData(), 1);
    mdb_iconv_close(mdb);
    mdb_iconv_init(mdb);
    unsetenv("MDB_JET3_CHARSET");
}

} // namespace

struct AccessFile::Handle
{
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

std::unique_ptr<AccessFile> AccessFile::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // The handle closes the libmdb file on every early return below.
    auto handle = std::make_unique<Handle>();
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb)
        return nullptr;
    useCodePageOfFile(handle->mdb);
    mdb_set_date_fmt(handle->mdb, dateFormat);
    mdb_set_shortdate_fmt(handle->mdb, dateFormat);
    mdb_set_boolean_fmt_numbers(handle->mdb);
    // A file whose catalog cannot be read is no database we can use.
    if (!mdb_read_catalog(handle->mdb, MDB_ANY))
        return nullptr;
    return std::unique_ptr<AccessFile>(new AccessFile(std::move(handle)));
}

AccessFile::AccessFile(std::unique_ptr<Handle> handle)
    : m_handle(std::move(handle))
{
}

AccessFile::~AccessFile() = default;

QStringList AccessFile::tables() const
{
    QStringList names;
    MdbHandle *mdb = m_handle->mdb;
    // Names come back in catalog order.
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        const auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (isUserTable(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

std::unique_ptr<SourceTable> AccessFile::table(const QString &name)
{
    MdbHandle *mdb = m_handle->mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // Names match regardless of case, and the first matching table is taken.
        if (!isUserTable(entry) || QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        MdbTableDef *table = mdb_read_table(entry);
        if (!table)
            return nullptr;
        if (!mdb_read_columns(table)) {
            // Freed here because no MdbTable owns the definition yet.
            mdb_free_tabledef(table);
            return nullptr;
        }
        // Rewound so that the first next() returns the first row.
        mdb_rewind_table(table);
        return std::make_unique<MdbTable>(mdb, table);
    }
    return nullptr;
}
