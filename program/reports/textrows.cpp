/*
 * Packs rows of text cells into one UTF-8 byte array, each cell ended by a 0x1f byte, with m_ends
 * holding the offset where each row stops. append encodes and terminates the cells and records the
 * row's end. bytesOf slices out a row between the previous row's end and its own, and cell and at
 * split that slice at the separators.
 */
#include "textrows.h"

#include <algorithm>

namespace {

// Ends every cell; a cell holding it keeps a blank in its place.
constexpr char separator = '\x1f';

} // namespace

TextRows::TextRows(std::initializer_list<QStringList> rows)
{
    for (const QStringList &row : rows)
        append(row);
}

void TextRows::append(const QStringList &cells)
{
    for (const QString &cell : cells) {
        const qsizetype from = m_text.size();
        m_text += cell.toUtf8();
        // Only this cell's bytes are searched: a cell holding a, 0x1f, b is stored with a blank
        // for the 0x1f byte, so it still splits as one cell.
        if (m_text.indexOf(separator, from) >= 0)
            std::replace(m_text.begin() + from, m_text.end(), separator, ' ');
        m_text += separator;
    }
    m_ends.push_back(m_text.size());
}

QByteArrayView TextRows::bytesOf(qsizetype row) const
{
    if (row < 0 || row >= size())
        return {};
    const qsizetype from = row == 0 ? 0 : m_ends[size_t(row - 1)];
    return QByteArrayView(m_text).sliced(from, m_ends[size_t(row)] - from);
}

QString TextRows::cell(qsizetype row, qsizetype column) const
{
    const QByteArrayView bytes = bytesOf(row);
    qsizetype from = 0;
    for (qsizetype c = 0; from < bytes.size(); ++c) {
        const qsizetype end = bytes.indexOf(separator, from);
        if (c == column)
            return QString::fromUtf8(bytes.sliced(from, end - from));
        from = end + 1;
    }
    return {};
}

QStringList TextRows::at(qsizetype row) const
{
    const QByteArrayView bytes = bytesOf(row);
    QStringList cells;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype end = bytes.indexOf(separator, from);
        cells << QString::fromUtf8(bytes.sliced(from, end - from));
        from = end + 1;
    }
    return cells;
}

QList<QStringList> TextRows::all() const
{
    QList<QStringList> out;
    out.reserve(size());
    for (qsizetype r = 0; r < size(); ++r)
        out << at(r);
    return out;
}
