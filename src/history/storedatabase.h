// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/storeaddress.h"
#include "history/storeerror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

// One open connection to the store, of this thread (Qt's database connections belong to the
// thread that made them), closed with the object. It knows the database's dialect and runs
// statements whose every value is bound as a parameter.
class StoreDatabase
{
public:
    enum class Missing { Create, Refuse };

    // Opens the store at `address` and brings its schema up to date. An SQLite file on a
    // network file system is refused: its locking does not hold there. With Missing::Refuse
    // an SQLite file that does not exist yet is an error instead of a new, empty history.
    static std::unique_ptr<StoreDatabase> open(const StoreAddress &address, Missing missing,
                                               StoreError *error);
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase &) = delete;
    StoreDatabase &operator=(const StoreDatabase &) = delete;

    bool isPostgresql() const { return address.kind == StoreAddress::Kind::Postgresql; }
    const StoreAddress &storeAddress() const { return address; }
    QSqlDatabase database() const;

    // Runs `sql` with `values` bound in order. On failure `error` gets `kind` and a message
    // that names the store and what the database said; the query is returned either way.
    QSqlQuery run(const QString &sql, const QVariantList &values, StoreError *error,
                  StoreError::Kind kind = StoreError::Kind::WriteFailed);

    // A transaction that holds the lock that `key` names until it ends: SQLite's write lock
    // (BEGIN IMMEDIATE, taken after its busy time-out at the latest), or PostgreSQL's
    // transaction-scoped advisory lock on the key, so that readers never wait.
    bool beginLocked(const QString &key, StoreError *error);
    bool commit(StoreError *error);
    void rollback();

    // A message about this store: "the store ADDRESS: TEXT".
    QString describe(const QString &text) const;

private:
    StoreDatabase(const StoreAddress &address, const QString &connectionName);
    bool connect(StoreError *error);

    StoreAddress address;
    QString connectionName;
};

namespace StoreFileSystem {

// True for the file-system types (statfs f_type) whose locking SQLite cannot rely on:
// NFS, SMB and CIFS.
bool isNetworkType(long type);

// True when the folder that holds `path` (or its nearest existing parent) is on one of them.
bool isOnNetwork(const QString &path);

} // namespace StoreFileSystem
