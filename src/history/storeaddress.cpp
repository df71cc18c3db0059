// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/storeaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace StoreAddresses {

const char EnvironmentVariable[] = "ERRORTERMS_STORE";

namespace {

const QString SqlitePrefix = QStringLiteral("sqlite:");
const QStringList PostgresqlSchemes { QStringLiteral("postgresql"), QStringLiteral("postgres") };
const QStringList SslModes { "disable", "allow", "prefer", "require", "verify-ca", "verify-full" };

AddressResult refused(const QString &text, const QString &why)
{
    return { std::nullopt,
             QStringLiteral("the store address \"%1\" %2").arg(withoutPassword(text), why) };
}

AddressResult parseSqlite(const QString &text)
{
    QString path = text.mid(SqlitePrefix.size());
    if (path.isEmpty())
        return refused(text, QStringLiteral("names no file"));
    // A shell leaves a tilde inside a word alone; a store address is one word.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    StoreAddress address;
    address.path = QFileInfo(path).absoluteFilePath();
    return { address, {} };
}

// The part of a PostgreSQL address after the host: the database and the query, which only
// names the SSL mode.
QString readDatabaseAndQuery(const QUrl &url, StoreAddress *address)
{
    address->database = url.path().mid(1);
    if (address->database.isEmpty() || address->database.contains(QLatin1Char('/')))
        return QStringLiteral("needs one database name after the host");
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first != QLatin1String("sslmode"))
            return QStringLiteral("has \"%1\", but only sslmode may follow \"?\"").arg(item.first);
        if (!SslModes.contains(item.second))
            return QStringLiteral("has sslmode \"%1\"; it is one of %2")
                .arg(item.second, SslModes.join(QStringLiteral(", ")));
        address->sslMode = item.second;
    }
    return {};
}

AddressResult parsePostgresql(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return refused(text, QStringLiteral("is not a valid address"));
    if (withoutPassword(text) != text)
        return refused(text,
                       QStringLiteral("holds a password: give it in PGPASSWORD, ~/.pgpass or a "
                                      "service file instead, never on the command line"));
    StoreAddress address;
    address.kind = StoreAddress::Kind::Postgresql;
    address.user = url.userName(QUrl::FullyDecoded);
    address.host = url.host(QUrl::FullyDecoded);
    if (address.host.isEmpty())
        return refused(text, QStringLiteral("names no host"));
    address.port = url.port(5432);
    if (address.port < 1)
        return refused(text, QStringLiteral("has a port that is not between 1 and 65535"));
    if (const QString why = readDatabaseAndQuery(url, &address); !why.isEmpty())
        return refused(text, why);
    return { address, {} };
}

} // namespace

AddressResult parse(const QString &text)
{
    if (text.startsWith(SqlitePrefix))
        return parseSqlite(text);
    if (PostgresqlSchemes.contains(text.section(QLatin1Char(':'), 0, 0)))
        return parsePostgresql(text);
    return refused(text,
                   QStringLiteral("is neither sqlite:PATH nor postgresql://[user@]host[:port]/dbname"));
}

Chosen choose(const QString &argument, const QString &environment, const QString &setting)
{
    if (!argument.isEmpty())
        return { argument, Source::Argument };
    if (!environment.isEmpty())
        return { environment, Source::Environment };
    if (!setting.isEmpty())
        return { setting, Source::Setting };
    return { defaultText(), Source::Default };
}

QString defaultText()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return SqlitePrefix + folder + QStringLiteral("/history.sqlite");
}

QString withoutPassword(const QString &text)
{
    const int scheme = text.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return text;
    const int start = scheme + 3;
    const int at = text.indexOf(QLatin1Char('@'), start);
    const int slash = text.indexOf(QLatin1Char('/'), start);
    if (at < 0 || (slash >= 0 && slash < at))
        return text;
    const int colon = text.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon > at)
        return text;
    return text.left(colon) + text.mid(at);
}

QString sourceName(Source source)
{
    switch (source) {
    case Source::Argument:
        return QStringLiteral("--store");
    case Source::Environment:
        return QString::fromLatin1(EnvironmentVariable);
    case Source::Setting:
        return QStringLiteral("the window's setting");
    case Source::Default:
        break;
    }
    return QStringLiteral("the default");
}

} // namespace StoreAddresses

QString StoreAddress::display() const
{
    if (kind == Kind::Sqlite)
        return QStringLiteral("sqlite:") + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    if (port != 5432)
        url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (!sslMode.isEmpty())
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    return url.toString();
}
