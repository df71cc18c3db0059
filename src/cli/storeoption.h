// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/instrumentsession.h"
#include "history/historystore.h"

#include <QString>

#include <memory>

// The history store as the commands reach it: which address, how its failures become exit
// codes and messages, and the one warning line of a command whose reading matters more than
// its storing.
namespace StoreOption {

// The address from --store, else ERRORTERMS_STORE, else the window's setting, else the
// default file.
QString chosenText(const QString &argument);

// The exit code of a store failure: 64 for an address that does not parse; 65 for a damaged
// or newer store and an unknown id; 74 for a store that cannot be reached or written.
int exitCode(const StoreError &error);
Failure failure(const StoreError &error);

struct Opened
{
    std::unique_ptr<HistoryStore> store;
    Failure failure;
};

// Opens the store the argument chooses. Commands that only read refuse a missing SQLite file
// instead of making an empty one.
Opened open(const QString &argument, StoreDatabase::Missing missing);

// The usage failure of an address that does not parse, checked before the instrument is
// asked anything; none for one that does.
Failure checkAddress(const QString &argument);

// What a command that read from `address` tells the store about the reading.
RecordContext context(const InstrumentAddress &address, const QString &frontEnd);

// Stores a completed reading for a command whose answer does not depend on it: nothing, or
// the warning line that names the store and the cause.
QString storeBeside(const QString &argument, const Reading &reading,
                    const RecordContext &context,
                    const std::optional<AppliedProfile> &profile = std::nullopt,
                    qint64 *storedId = nullptr);

} // namespace StoreOption
