#pragma once

#include "shared/data/sessions/connection.h"
#include "shared/data/aside/listquery.h"
#include "shared/data/sessions/rowreader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackgroundKeys;

// A list of any size as a snapshot: the rows present when it was set, in its
// order, whatever other workstations write meanwhile: none added, none shown
// twice, none skipped. Rows are read a page at a time, as a view asks for
// them, each page by a statement finished at once, so the list never holds
// the database file open. A row deleted before its key was read is left out,
// one deleted after shows empty; a row's key never changes under the operator.
//
// setQuery() reads every key of the list before it shows a row. A list ordered
// by its key, or sorted by a value, can instead show its first page at once
// (setQueryByPages(), or readFirst() away from the window and setRead()): the
// pages that follow are read after the last key
// shown (after as many rows, sorted by a value), and the rest of the keys on a
// connection of their own meanwhile, after which the list knows its count and
// a view can jump anywhere in it. Its last page can be shown before that
// (showEnd()): read from the other end, after the first pages and a page of
// rows that stand for those between ("…"); the rows between come in with the
// rest of the keys, in their place.
class SnapshotModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Small enough that the first screen reads little more than it shows.
    static constexpr int pageSize = 64;

    explicit SnapshotModel(QObject *parent = nullptr);
    ~SnapshotModel() override;

    // Takes the snapshot of `query`, every key at once. False, with no rows
    // and the reason in lastError(), when it cannot run.
    bool setQuery(Db::Connection db, const ListQuery &query);
    // Shows `query` from its first page, read at once; the list grows as the
    // rest is known (see isComplete()). A list neither ordered by its key nor
    // sorted by a value is read whole, as by setQuery().
    bool setQueryByPages(Db::Connection db, const ListQuery &query);
    void clear();

    // A list read away from the window (on a session of a work's own,
    // AsideWork), to be shown by setRead(): the names of its columns and
    // its keys in its order, every one, or those of its first page with
    // that page's rows.
    struct Read
    {
        bool ok = false;
        QString error; // why not, as the database said
        bool lost = false; // the connection went away
        QStringList headers;
        std::vector<qint64> keys;
        // The rows of the keys read, when only the first page was (readFirst()).
        std::optional<RowReader::Block> firstPage;
        // Whether the keys are every key of the list.
        bool complete = true;
    };
    // Every key. A search that reads every row it cannot find through an
    // index is read so, never on the window's thread.
    static Read readWhole(const Db::Connection &db, const ListQuery &query);
    // The first page, as setQueryByPages() reads it: the rest of the keys
    // are read once it is shown. A list of any other order is read whole.
    static Read readFirst(const Db::Connection &db, const ListQuery &query);
    // Shows the list of `query` on `db` as `read` found it; its rows are
    // read by their keys as a view asks for them, and the rest of its keys,
    // if any, away from the window's thread. False, with no rows and the
    // reason in lastError(), when it could not be read.
    bool setRead(Db::Connection db, const ListQuery &query, Read read);

    const ListQuery &query() const { return m_query; }
    // Whether every row of the list is known, so that rowCount() is its count.
    bool isComplete() const { return m_complete; }
    // Makes every row known now, waiting for the keys still being read.
    // False when they cannot be read.
    bool completeNow();
    // Shows the list's last page at once, read directly, its rows placed
    // after those known so far; the rows between them come in before it with
    // the rest of the keys, which are read on as before. Nothing to do on a
    // complete list. False when the page cannot be read.
    bool showEnd();
    // Why the last read failed, "读取数据失败（…）"; empty when none did.
    const QString &lastError() const { return m_error; }
    // Rows read from the database on the model's own thread: the rows of its
    // pages, and the keys of a list read whole.
    qint64 rowsRead() const { return m_rowsRead; }

    // The key of a row as the snapshot took it; 0 outside the list.
    qint64 keyAt(int row) const;
    // The value stored in a cell, as read from the database.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    // The next page, while the rest of the keys are not known yet.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The list's count, once every row is known after the first page.
    void countKnown(int rows);
    // A read after the list was set failed (the database does not answer):
    // rows of the list cannot be shown. Said once a list.
    void readFailed(const QString &reason);

protected:
    // What the view shows of a stored value; the value itself by default.
    // Asked once a cell while its page is kept.
    virtual QVariant display(int column, const QVariant &stored) const;

private:
    struct Page
    {
        RowReader::Block block;
        QList<int> rowOf; // the block's row at each place, -1: gone since the snapshot
        // What each cell shows, row by row, made when a view first asks for
        // it; a view asks again on every paint.
        std::vector<QVariant> shown;
    };
    // Reads the rows of `sql` into a page of up to `count` places: each row
    // at the place `placeOf` gives its key (a row it does not know is left
    // out), or, without `placeOf`, one after another, their keys added to
    // `keys`. False, with the reason in `error`, when the statement fails.
    bool readRows(const Db::Connection &db, const BoundSql &sql, int columns, int count,
                  const QHash<qint64, int> *placeOf, Page &rows, std::vector<qint64> *keys, QString *error) const;
    Page *page(int number) const;
    // Whether reads wait now: this thread waits for a server's answer. The
    // rows asked for meanwhile show empty, and come once it is in.
    bool readsWait(bool fetch) const;
    Page *keep(int number, Page &&rows) const;
    QVariant stored(const Page &page, int row, int column) const;
    void reset(Db::Connection db, const ListQuery &query, QStringList headers, std::vector<qint64> keys, bool complete);
    void failed(const QString &reason) const;
    // A list that could not be set: no rows, and why in lastError(); false.
    bool setFailed(const Db::Connection &db, const QString &why);
    void readRest();
    void keysRead();
    void addKeys(std::vector<qint64> keys);
    // The rows known, `middle` in place of the rows not known yet, then the
    // last page shown.
    std::vector<qint64> joined(const std::vector<qint64> &middle) const;
    // Of the rest of the keys, those that go where the rows not known yet
    // lie: of a list ordered by its key, and of one sorted by a value.
    std::vector<qint64> afterTheKnown(const std::vector<qint64> &keys) const;
    std::vector<qint64> between(const std::vector<qint64> &keys) const;
    // Whether a row stands for rows not read yet (see m_gap).
    bool inGap(qsizetype row) const;
    // The key after which the rows not known yet begin, and the keys up to it.
    qint64 lastKeyBeforeTheRest() const;
    std::vector<qint64> knownBeforeTheRest() const;
    void forgetPagesFrom(int number);

    Db::Connection m_db;
    ListQuery m_query;
    std::vector<qint64> m_keys;
    bool m_complete = true;
    // The row before which the rows not known yet lie, once the list's last
    // page is shown ahead of them; -1 while they lie after every row known.
    qsizetype m_restAt = -1;
    // Rows from m_restAt on that stand for those not known yet, between the
    // rows before and the list's last page: a page of them, or none.
    qsizetype m_gap = 0;
    QStringList m_headers;
    std::shared_ptr<BackgroundKeys> m_rest; // the keys after the first page
    quint64 m_generation = 0;               // a list set anew
    mutable bool m_failed = false;
    mutable QString m_error;
    mutable qint64 m_rowsRead = 0;
    mutable qsizetype m_textPerPage = 0;
    mutable QHash<int, Page> m_pages;
    QHash<int, Page> m_retired; // the list before's, let go a moment later
    mutable QList<int> m_recent; // page numbers, most recently used last
    // The page asked for last: a view asks for the cells of one page in a row.
    mutable int m_lastNumber = -1;
    mutable Page *m_last = nullptr;
    mutable bool m_readsWaiting = false;
    mutable bool m_fetchWaiting = false;
};
