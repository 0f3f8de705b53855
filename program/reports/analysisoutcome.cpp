/*
 * Sums add one row's amount, unpaid amount and quantity to a group's totals. SortedGroups turns
 * rows sorted by key into groups, one for each run of equal keys. When the key changes, the open
 * group closes and a new one starts from zero. finish closes the last group only if its amount is
 * non-zero. Each close appends one text line and one chart point. totalText writes a caption with
 * its total, or the caption alone.
 */
#include "analysisoutcome.h"

#include "analysisvalues.h"

namespace Analysis {

Sums &Sums::operator+=(const Sums &row)
{
    amount += row.amount;
    unpaid += row.unpaid;
    quantity += row.quantity;
    return *this;
}

SortedGroups::SortedGroups(LabelOf labelOf, LineOf lineOf)
    : m_labelOf(std::move(labelOf))
    , m_lineOf(std::move(lineOf))
{
}

void SortedGroups::add(const QString &key, const Sums &row)
{
    if (!m_open) {
        m_open = true;
        m_key = key;
    } else if (key != m_key) {
        close();
        m_key = key;
        // Cleared after close(), so the new key's sums start from zero and do not carry the old
        // group's totals.
        m_sums = {};
    }
    m_sums += row;
}

void SortedGroups::finish()
{
    if (m_open && m_sums.amount != Money())
        close();
    m_open = false;
}

void SortedGroups::close()
{
    const QString label = m_labelOf(m_key);
    m_lines += lineBreak() + m_lineOf(label, m_sums);
    m_points.append({label, m_sums.amount.toDouble()});
}

QString totalText(const QString &caption, const std::optional<Money> &total)
{
    return total ? caption + total->toString() : caption;
}

QString totalText(const QString &caption, const std::optional<double> &total)
{
    return total ? caption + AnalysisValues::numberText(*total) : caption;
}

} // namespace Analysis
