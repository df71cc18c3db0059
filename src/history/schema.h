// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class StoreDatabase;
struct StoreError;

// The store's tables and their history. The table schema_version holds the one version the
// tables are at; migrations take it from each version to the next in order, each in one
// transaction, so that a failed migration leaves the version it started from. A store of a
// newer version than this program knows is refused and not touched at all.
namespace Schema {

// The version this program writes.
int latestVersion();

// The statements that take a store from `version` - 1 to `version`, in this dialect.
QStringList migration(int version, bool postgresql);

// Reads the version, refuses a damaged or newer store, sets SQLite's connection settings
// (write-ahead log, synchronous=NORMAL, foreign keys) and applies the missing migrations.
bool prepare(StoreDatabase &store, StoreError *error);

// The version the store's tables are at: 0 for a store without tables, -1 (with `error`
// set) for one that is not a history or cannot be read.
int version(StoreDatabase &store, StoreError *error);

} // namespace Schema
