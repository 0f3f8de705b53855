/*
 * Turns stepped values into QVariant or QString, makes the text of a repeated value once, and
 * packs rows into a Block. In a Block each cell is a 16-byte Value whose bits hold the number, or,
 * for texts and blobs, an offset and a length into one byte buffer that BlockWriter grows while it
 * adds rows and cuts when it ends.
 */
#include "shared/data/sessions/rowcells.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>

namespace RowReader {
namespace {

// A stored text, every character of it: fromUtf8() alone would take a
// U+FEFF at its start for a byte-order mark and drop it.
QString stored(QByteArrayView bytes)
{
    // Texts without the three-byte mark take the quick path; ConvertInitialBom keeps U+FEFF as a
    // character, and Stateless makes each call stand alone.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return whole(bytes);
}

} // namespace

QVariant Cell::toVariant() const
{
    switch (kind) {
    // A null comes back as a null QVariant of type QString, not an invalid one, so it still reads
    // as a text.
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return qlonglong(integer);
    case Kind::Real: return real;
    case Kind::Text: return stored(bytes);
    case Kind::Blob: return bytes.toByteArray();
    }
    return {};
}

QString Cell::toString() const
{
    switch (kind) {
    case Kind::Null: return {};
    case Kind::Text: return stored(bytes);
    default: return toVariant().toString();
    }
}

const QString &RepeatedText::of(const Cell &cell)
{
    // Three rows holding "abc" convert once; a null after them differs in kind and converts again.
    // The bytes are copied because the cell's view is valid only during the call.
    if (!m_any || cell.kind != m_kind || cell.bytes != m_bytes) {
        m_any = true;
        m_kind = cell.kind;
        m_bytes = cell.bytes.toByteArray();
        m_text = cell.toString();
    }
    return m_text;
}

Cell Block::cell(int row, int column) const
{
    const Value &v = values.at(qsizetype(row) * columns + column);
    Cell c;
    c.kind = v.kind;
    switch (v.kind) {
    case Cell::Kind::Integer: c.integer = qint64(v.bits); break;
    case Cell::Kind::Real: c.real = std::bit_cast<double>(v.bits); break;
    case Cell::Kind::Text:
    case Cell::Kind::Blob: c.bytes = QByteArrayView(text.constData() + quint32(v.bits), qsizetype(v.bits >> 32)); break;
    case Cell::Kind::Null: break;
    }
    return c;
}

BlockWriter::BlockWriter(Block &block)
    : m_block(block)
    , m_used(block.text.size())
{
    // Used up to m_used, and cut there at the end.
    m_block.text.resize(qMax(m_block.text.capacity(), m_used + 4096));
}

BlockWriter::~BlockWriter()
{
    m_block.text.truncate(m_used);
}

void BlockWriter::add(const Cell *cells, int count)
{
    Block &block = m_block;
    // The first row fixes the column count: a later row with fewer cells gets nulls for the rest,
    // and any cells past the count are dropped.
    if (block.columns == 0)
        block.columns = count;
    const qsizetype first = block.values.size();
    block.values.resize(first + block.columns);
    Block::Value *out = block.values.data() + first;
    for (int c = 0; c < block.columns; ++c) {
        const Cell in = c < count ? cells[c] : Cell();
        Block::Value &v = out[c];
        v.kind = in.kind;
        switch (in.kind) {
        case Cell::Kind::Integer: v.bits = quint64(in.integer); break;
        case Cell::Kind::Real: v.bits = std::bit_cast<quint64>(in.real); break;
        case Cell::Kind::Text:
        case Cell::Kind::Blob: {
            const qsizetype size = in.bytes.size();
            if (m_used + size > block.text.size())
                block.text.resize(qMax(2 * block.text.size(), m_used + size));
            std::copy_n(in.bytes.data(), size, block.text.data() + m_used);
            // The offset goes in the low 32 bits and the length in the high 32, as Block::cell()
            // reads them back.
            v.bits = quint64(quint32(m_used)) | (quint64(quint32(size)) << 32);
            m_used += size;
            break;
        }
        case Cell::Kind::Null: break;
        }
    }
    ++block.rows;
}

} // namespace RowReader
