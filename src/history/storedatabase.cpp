// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/storedatabase.h"

#include "history/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>

#include <sys/vfs.h>

namespace {

// How long an SQLite writer waits for another to finish before it gives up.
constexpr int SqliteBusyTimeoutMs = 30000;
constexpr int PostgresqlConnectTimeoutSeconds = 10;

QString nextConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("errorterms-history-%1").arg(++counter);
}

QString missingDriverMessage(const QString &driver)
{
    const QString package = driver == QLatin1String("QPSQL") ? QStringLiteral("libqt5sql5-psql")
                                                             : QStringLiteral("libqt5sql5-sqlite");
    return QStringLiteral("Qt's %1 database driver is not installed (Debian package %2)")
        .arg(driver, package);
}

QString databaseText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// SQLite's "database disk image is malformed" and "file is not a database": whatever the
// statement was, the file is not a history that can be used.
bool damaged(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("11") || code == QLatin1String("26");
}

} // namespace

namespace StoreFileSystem {

bool isNetworkType(long type)
{
    switch (static_cast<unsigned long>(type) & 0xffffffffUL) {
    case 0x6969: // NFS
    case 0x517b: // SMB
    case 0xff534d42: // CIFS
    case 0xfe534d42: // SMB2
        return true;
    default:
        return false;
    }
}

bool isOnNetwork(const QString &path)
{
    QDir folder = QFileInfo(path).absoluteDir();
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.path()).absolutePath());
    struct statfs info;
    if (statfs(QFile::encodeName(folder.path()).constData(), &info) != 0)
        return false;
    return isNetworkType(long(info.f_type));
}

} // namespace StoreFileSystem

StoreDatabase::StoreDatabase(const StoreAddress &address, const QString &connectionName)
    : address(address), connectionName(connectionName)
{
}

StoreDatabase::~StoreDatabase()
{
    {
        QSqlDatabase database = QSqlDatabase::database(connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QSqlDatabase StoreDatabase::database() const
{
    return QSqlDatabase::database(connectionName, false);
}

std::unique_ptr<StoreDatabase> StoreDatabase::open(const StoreAddress &address, Missing missing,
                                                   StoreError *error)
{
    std::unique_ptr<StoreDatabase> store(new StoreDatabase(address, nextConnectionName()));
    if (address.kind == StoreAddress::Kind::Sqlite) {
        if (StoreFileSystem::isOnNetwork(address.path)) {
            *error = { StoreError::Kind::Unreachable,
                       store->describe(QStringLiteral(
                           "is on a network file system, where SQLite's locking does not hold; "
                           "a history shared over the network belongs in PostgreSQL "
                           "(postgresql://host/dbname)")) };
            return nullptr;
        }
        if (missing == Missing::Refuse && !QFileInfo::exists(address.path)) {
            *error = { StoreError::Kind::Unreachable,
                       store->describe(QStringLiteral("holds no history yet (no such file)")) };
            return nullptr;
        }
    }
    if (!store->connect(error) || !Schema::prepare(*store, error))
        return nullptr;
    return store;
}

bool StoreDatabase::connect(StoreError *error)
{
    const bool postgresql = isPostgresql();
    const QString driver = postgresql ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = { StoreError::Kind::Unreachable, describe(missingDriverMessage(driver)) };
        return false;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, connectionName);
    if (postgresql) {
        database.setHostName(address.host);
        database.setPort(address.port);
        database.setDatabaseName(address.database);
        database.setUserName(address.user);
        QString options = QStringLiteral("connect_timeout=%1").arg(PostgresqlConnectTimeoutSeconds);
        if (!address.sslMode.isEmpty())
            options += QStringLiteral(";sslmode=") + address.sslMode;
        database.setConnectOptions(options);
    } else {
        if (!QDir().mkpath(QFileInfo(address.path).absolutePath())) {
            *error = { StoreError::Kind::Unreachable,
                       describe(QStringLiteral("cannot be created: its folder cannot be made")) };
            return false;
        }
        database.setDatabaseName(address.path);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    }
    if (!database.open()) {
        *error = { StoreError::Kind::Unreachable, describe(databaseText(database.lastError())) };
        return false;
    }
    return true;
}

QSqlQuery StoreDatabase::run(const QString &sql, const QVariantList &values, StoreError *error,
                             StoreError::Kind kind)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) {
        // A statement without values needs no preparing, and PostgreSQL cannot prepare some
        // (BEGIN, COMMIT).
        ok = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok && error && !*error)
        *error = { damaged(query.lastError()) ? StoreError::Kind::Damaged : kind,
                   describe(databaseText(query.lastError())) };
    return query;
}

bool StoreDatabase::beginLocked(const QString &key, StoreError *error)
{
    StoreError failed;
    if (!isPostgresql()) {
        run(QStringLiteral("BEGIN IMMEDIATE"), {}, &failed);
    } else {
        run(QStringLiteral("BEGIN"), {}, &failed);
        if (!failed)
            run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), { key },
                &failed);
    }
    if (!failed)
        return true;
    rollback();
    *error = failed;
    return false;
}

bool StoreDatabase::commit(StoreError *error)
{
    StoreError failed;
    run(QStringLiteral("COMMIT"), {}, &failed);
    if (!failed)
        return true;
    rollback();
    *error = failed;
    return false;
}

void StoreDatabase::rollback()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

QString StoreDatabase::describe(const QString &text) const
{
    return QStringLiteral("the store %1: %2").arg(address.display(), text);
}
