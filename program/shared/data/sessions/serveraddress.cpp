#include "shared/data/sessions/serveraddress.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString decoded(const QString &part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encoded(const QString &part)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(part));
}

} // namespace

bool ServerAddress::looksLikeOne(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerAddress> ServerAddress::parse(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^postgres(?:ql)?://(?:([^@/?]*)@)?(\[[^\]/?]*\]|[^:/?]*)(?::([0-9]{1,5}))?/([^/?]+)(?:\?(.*))?$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    ServerAddress a;
    const QString userPart = m.captured(1);
    // "user:password@" would keep a password in clear in the settings row.
    if (userPart.contains(QLatin1Char(':')))
        return std::nullopt;
    a.user = decoded(userPart);
    QString host = m.captured(2);
    // "[::1]" becomes "::1".
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    a.host = decoded(host);
    // The pattern allows up to 99999, so the range is checked here; with no port the default 5432
    // stays.
    if (!m.captured(3).isEmpty()) {
        a.port = m.captured(3).toInt();
        if (a.port < 1 || a.port > 65535)
            return std::nullopt;
    }
    a.database = decoded(m.captured(4));
    if (!m.captured(5).isEmpty()) {
        const QUrlQuery query(m.captured(5));
        // Items come fully decoded and override the authority, so "?host=/var/run/postgresql"
        // replaces any host written before it.
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("host"))
                a.host = value;
            else if (key == QLatin1String("port")) {
                bool ok = false;
                a.port = value.toInt(&ok);
                if (!ok || a.port < 1 || a.port > 65535)
                    return std::nullopt;
            } else if (key == QLatin1String("user"))
                a.user = value;
            else if (key == QLatin1String("dbname"))
                a.database = value;
            else
                return std::nullopt; // a password among them, or something this program does not pass on
        }
    }
    // Checked after the query, since "dbname=" there can empty a database the path gave.
    if (a.database.isEmpty())
        return std::nullopt;
    return a;
}

QString ServerAddress::text() const
{
    QString out = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        out += encoded(user) + QLatin1Char('@');
    // A host with a colon that is no folder is written bracketed and unencoded; a folder is
    // percent-encoded so its slashes stay out of the path.
    out += host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('/'))
               ? QLatin1Char('[') + host + QLatin1Char(']')
               : encoded(host);
    out += QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + encoded(database);
    return out;
}

QString ServerAddress::quotedValue(const QString &value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped, so the quotes' own backslashes are not
    // doubled: O'Neil gives 'O\'Neil'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString ServerAddress::conninfo() const
{
    // An empty host is left out.
    QStringList parts = {QStringLiteral("dbname=") + quotedValue(database), QStringLiteral("port=") + QString::number(port)};
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + quotedValue(host);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(user);
    return parts.join(QLatin1Char(' '));
}
