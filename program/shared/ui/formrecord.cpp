/*
 * Moves values between a form's controls and a table row by matching each control's object name to
 * the table's columns. read walks every descendant of the form and turns each recognised control
 * into text keyed by its column. fill walks them the same way and writes each stored value in,
 * formatted by shownText. Controls whose names match no column, and kinds neither function handles
 * (labels, option buttons), are skipped.
 */
#include "formrecord.h"

#include "shared/ui/pickedlist.h"

#include "shared/data/values/conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace FormRecord {
namespace {

// The column a control stands for, or null.
const ColumnDef *columnOf(const QWidget *control, const TableDef &table)
{
    // Unnamed controls, such as frames or captions made without a name, never reach the table
    // lookup.
    const QString name = control->objectName();
    return name.isEmpty() ? nullptr : table.column(name);
}

} // namespace

QString shownText(const ColumnDef &column, const QVariant &stored)
{
    if (stored.isNull())
        return {};
    // A date that does not parse, or a number that does not convert, is shown as stored rather
    // than lost.
    switch (column.kind) {
    case ColumnKind::Date: {
        const auto d = Convert::toDateTime(stored.toString());
        return d ? Convert::shortDate(d->date()) : stored.toString();
    }
    case ColumnKind::DateTime: {
        const auto d = Convert::toDateTime(stored.toString());
        // A date-time shows as the short date, then a space, then the time to the second.
        return d ? Convert::shortDate(d->date()) + d->time().toString(QStringLiteral(" HH:mm:ss")) : stored.toString();
    }
    case ColumnKind::Real:
    case ColumnKind::Money:
    case ColumnKind::Integer:
    case ColumnKind::AutoKey: {
        bool ok = false;
        const double n = stored.toDouble(&ok);
        return ok ? Convert::plainNumber(n) : stored.toString();
    }
    case ColumnKind::Text: break;
    }
    return stored.toString();
}

FormValues read(const QWidget *form, const TableDef &table)
{
    FormValues values;
    // findChildren searches recursively, so controls inside frames and tab pages are read too.
    // None of the six control types here derives from another, so the order of the casts does not
    // change which branch is taken.
    for (const QWidget *control : form->findChildren<QWidget *>()) {
        const ColumnDef *column = columnOf(control, table);
        if (!column)
            continue;
        if (const auto *check = qobject_cast<const QCheckBox *>(control))
            values.insert(column->name, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (const auto *date = qobject_cast<const QDateEdit *>(control))
            values.insert(column->name, Convert::isoDate(date->date()));
        else if (const auto *line = qobject_cast<const QLineEdit *>(control))
            values.insert(column->name, line->text());
        else if (const auto *lines = qobject_cast<const QPlainTextEdit *>(control))
            values.insert(column->name, lines->toPlainText());
        else if (const auto *rich = qobject_cast<const QTextEdit *>(control))
            values.insert(column->name, rich->toPlainText());
        else if (const auto *list = qobject_cast<const QComboBox *>(control))
            values.insert(column->name, list->currentText());
    }
    return values;
}

void fill(QWidget *form, const QSqlRecord &row, const TableDef &table)
{
    for (QWidget *control : form->findChildren<QWidget *>()) {
        const ColumnDef *column = columnOf(control, table);
        // A column that is absent from the row leaves its control as it was, so a query that
        // selects only some columns fills only those controls.
        if (!column || row.indexOf(column->name) < 0)
            continue;
        const QVariant stored = row.value(column->name);
        const QString text = shownText(*column, stored);
        if (auto *check = qobject_cast<QCheckBox *>(control))
            check->setChecked(stored.toString().trimmed() == QLatin1String("1"));
        else if (auto *date = qobject_cast<QDateEdit *>(control)) {
            // A null or unparsable date leaves the box on the date it already had.
            if (const auto d = Convert::toDateTime(stored.toString()))
                date->setDate(d->date());
        } else if (auto *line = qobject_cast<QLineEdit *>(control))
            line->setText(text);
        else if (auto *lines = qobject_cast<QPlainTextEdit *>(control))
            lines->setPlainText(text);
        else if (auto *rich = qobject_cast<QTextEdit *>(control))
            rich->setPlainText(text);
        else if (auto *list = qobject_cast<QComboBox *>(control)) {
            // An editable list takes the text as it is; a fixed list receives the shown text
            // through PickedList::showStored.
            if (list->isEditable())
                list->setCurrentText(text);
            else
                PickedList::showStored(list, text);
        }
    }
}

} // namespace FormRecord
