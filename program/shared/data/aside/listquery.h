#pragma once

#include "shared/data/sessions/boundsql.h"

#include <QString>
#include <optional>

// A list's statement in its parts, so that a list can be read as a snapshot:
// first the ordered keys of its rows, then the rows of the keys in view.
//   select <columns> from <from> where <where> order by <orderBy>
// The first of the columns is `key`, the record's whole-number key. A list
// ordered by its key alone can also be read a page at a time, each page after
// the last key shown.
struct ListQuery
{
    QString columns; // "HY_ID,HY_NO,HY_XM" or "b.Sal_ID,b.Sal_Date,a.HY_XM"
    QString from;    // "company" or "sales b cross join company a"
    BoundSql where;  // the condition, empty for every row
    QString orderBy; // "HY_ID desc"
    QString key;     // "HY_ID" or "b.Sal_ID"
    // A list that is a join alone ("a.HY_ID=b.companyid") may name its own
    // column that holds the joined table's key ("b.companyid"): its keys can
    // then be read range by range of that column, each range through its
    // index, the joined rows looked up in their own order rather than once a
    // row all over their table. Empty otherwise.
    QString rangeKey = {};
    // A list sorted by a value before its key (a header click): the value's
    // expression, as orderBy sorts it (see sortedBy()). Empty otherwise.
    QString sortValue = {};
    // The condition finds few rows through an index of its own: their keys
    // are read at once in any order rather than along the list's key.
    bool fewRows = false;
    // The condition as an index reads it in the list's order, where one does
    // (one's own records alone: the owner's index ends in the key). The list,
    // ordered by its key and narrowed by nothing more, reads along that
    // index; `where` holds the same condition as a filter alone, for a list
    // narrowed or sorted, whose own index leads. Empty otherwise.
    BoundSql alongIndex = {};
    // The condition as rows read by their keys test it (rowsSql()), where it
    // differs from the one that finds them: a condition that finds its rows
    // through an index of their own would read every row it finds for each
    // page. Empty otherwise.
    BoundSql rowTest = {};

    bool isEmpty() const { return columns.isEmpty(); }
    bool operator==(const ListQuery &) const = default;

    // The same list narrowed by one more condition (no longer a join alone);
    // `few`: the condition finds few rows through an index of its own.
    ListQuery narrowed(const BoundSql &condition, bool few = false) const;
    // The same narrowed by a condition that finds its rows through an index
    // of their own (`finds`, few rows), the rows read by their keys testing
    // it as `tests` says; by `finds` alone where the two are one.
    ListQuery narrowed(const BoundSql &finds, const BoundSql &tests) const;
    // The same list sorted by `value` from its highest down, the rows
    // without one last, equal values newest key first, as both engines sort.
    ListQuery sortedBy(const QString &value) const;

    // The whole statement.
    BoundSql sql() const;
    // The keys of the rows, in the list's order.
    BoundSql keysSql() const;
    // The rows of `count` keys, bound in order after the condition's values.
    BoundSql rowsSql(int count) const;

    // Whether the list is ordered by its key alone ("HY_ID desc"), so that
    // the rows after a key are those that follow it in the list.
    bool orderedByKey() const;
    // Whether a list sorted by a value (sortedBy()).
    bool orderedByValue() const { return !sortValue.isEmpty(); }
    // Whether the list shows its first page before the rest of it is known:
    // one ordered by its key or sorted by a value.
    bool readByPages() const { return orderedByKey() || orderedByValue(); }
    // Whether a list ordered by its key runs from its largest key down.
    bool descending() const;
    // Whether, in a list ordered by its key, the row whose key is `key`
    // comes after the row whose key is `after`.
    bool comesAfter(qint64 key, qint64 after) const;
    // The first `count` rows of the list after the row whose key is `after`
    // (from the start without one), in the list's order. Only for a list
    // ordered by its key.
    BoundSql rowsAfter(std::optional<qint64> after, int count) const;
    // The same, keys only; every key after it without a count.
    BoundSql keysAfter(std::optional<qint64> after, std::optional<int> count) const;
    // Every key of the list, in no order.
    BoundSql keysInAnyOrder() const;
    // The keys after the row whose key is `after` whose rangeKey lies above
    // `low` and up to `high`, in no order.
    BoundSql keysInRange(qint64 after, qint64 low, qint64 high) const;
    // The lowest or the highest rangeKey of the rows after the row whose key
    // is `after`.
    BoundSql rangeEnd(qint64 after, bool highest) const;
    // The last `count` rows of the list after the row whose key is `after`,
    // read from the other end: the list's last row first. Only for a list
    // ordered by its key.
    BoundSql lastRowsAfter(qint64 after, int count) const;

    // A list sorted by a value: `count` rows from the `from`th on, in the
    // list's order.
    BoundSql rowsFrom(qint64 from, int count) const;
    // The same, its last `count` rows, the list's last row first.
    BoundSql lastRows(int count) const;
};
