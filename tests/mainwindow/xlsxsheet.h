/*
 * Extracts single parts of an .xlsx archive by running the external unzip tool and walks each with
 * QXmlStreamReader. read() first takes the sheet names from the workbook part, then builds a table
 * of shared strings, and then fills one list of cell texts per row element of the first worksheet
 * part. Shared-string cells are looked up by index in that table, inline-string cells are gathered
 * from their text runs, and every other cell keeps its raw value text. The column letters of each
 * cell reference decide where the cell sits in its row.
 */
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Reads back what a spreadsheet program would show of a workbook's first
// sheet, from the parts of the .xlsx file (unpacked with unzip): the sheet
// names and every row's cells as text. Numbers come as written in the file
// (dates as day numbers).
namespace XlsxSheet {

// The result of read(). read stays false when the workbook or worksheet part cannot be extracted.
// rows holds one entry per row element found, so rows the file leaves out get no entry.
struct Workbook
{
    bool read = false;
    QStringList sheets;
    QList<QStringList> rows;
};

inline QByteArray part(const QString &file, const QString &name, bool *ok)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    *ok = unzip.waitForFinished(10000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
    return unzip.readAllStandardOutput();
}

// "C12" -> 2
inline int columnOf(const QString &reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        // The letters are read as base-26 digits with A as 1. For "AB7", A gives 1 and B gives
        // 1*26+2 = 28, so the function returns 27; the first digit ends the loop.
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

// The text of every <t> inside the current element, up to its end.
inline QString textUpTo(QXmlStreamReader &xml, const QString &end)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

inline Workbook read(const QString &file)
{
    Workbook book;
    bool ok = false;
    QXmlStreamReader workbook(part(file, QStringLiteral("xl/workbook.xml"), &ok));
    if (!ok)
        return book;
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet"))
            book.sheets << workbook.attributes().value(QStringLiteral("name")).toString();
    }

    QStringList shared;
    bool hasShared = false;
    QXmlStreamReader strings(part(file, QStringLiteral("xl/sharedStrings.xml"), &hasShared));
    while (hasShared && !strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << textUpTo(strings, QStringLiteral("si"));
    }

    QXmlStreamReader sheet(part(file, QStringLiteral("xl/worksheets/sheet1.xml"), &ok));
    if (!ok)
        return book;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("row")) {
            book.rows.append(QStringList());
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("c") && !book.rows.isEmpty()) {
            const int column = columnOf(sheet.attributes().value(QStringLiteral("r")).toString());
            const QString type = sheet.attributes().value(QStringLiteral("t")).toString();
            QString value;
            while (!sheet.atEnd()) {
                sheet.readNext();
                if (sheet.isStartElement() && sheet.name() == QLatin1String("v"))
                    value = sheet.readElementText();
                else if (sheet.isStartElement() && sheet.name() == QLatin1String("is"))
                    value = textUpTo(sheet, QStringLiteral("is"));
                else if (sheet.isEndElement() && sheet.name() == QLatin1String("c"))
                    break;
            }
            if (type == QLatin1String("s"))
                value = shared.value(value.toInt());
            QStringList &row = book.rows.last();
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
    }
    book.read = !sheet.hasError();
    return book;
}

} // namespace XlsxSheet
