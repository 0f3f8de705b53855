#pragma once

#include "login/importsource.h"

#include <QMap>

// An import source held in memory: tables of named columns and rows, for
// tests of the import that need no Access file. A table can be made
// unreadable: it is listed but cannot be opened.
class MemorySource : public ImportSource
{
public:
    struct Table
    {
        QStringList columns;
        QList<QVariantList> rows;
        bool unreadable = false;
    };

    void add(const QString &name, const Table &table)
    {
        m_names << name;
        m_tables.insert(name, table);
    }

    QStringList tables() const override { return m_names; }

    std::unique_ptr<SourceTable> table(const QString &name) override
    {
        for (const QString &n : std::as_const(m_names)) {
            if (n.compare(name, Qt::CaseInsensitive) == 0 && !m_tables.value(n).unreadable)
                return std::make_unique<Rows>(m_tables.value(n));
        }
        return nullptr;
    }

private:
    class Rows : public SourceTable
    {
    public:
        explicit Rows(const Table &table) : m_table(table) {}
        QStringList columns() const override { return m_table.columns; }
        qint64 rowCount() const override { return m_table.rows.size(); }
        bool next(QVariantList &values) override
        {
            if (m_next >= m_table.rows.size())
                return false;
            values = m_table.rows.at(m_next++);
            return true;
        }

    private:
        Table m_table;
        int m_next = 0;
    };

    QStringList m_names;
    QMap<QString, Table> m_tables;
};
