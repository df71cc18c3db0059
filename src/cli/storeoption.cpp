// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/storeoption.h"

#include "core/settings/settings.h"

namespace StoreOption {

// Leads from the --store text to an open store, and from store errors to exit codes. open() and
// checkAddress() both pass their argument through chosenText() and StoreAddresses::parse(), so an
// early check judges the same text that is opened later. storeBeside() builds on open() and turns
// any failure into a warning line instead of an exit code.
QString chosenText(const QString &argument)
{
    return StoreAddresses::choose(argument,
                                  qEnvironmentVariable(StoreAddresses::EnvironmentVariable),
                                  Settings().value(SettingsKey::HistoryStore).toString())
        .text;
}

int exitCode(const StoreError &error)
{
    switch (error.kind) {
    case StoreError::Kind::None:
        return ExitCode::Ok;
    case StoreError::Kind::Address:
        return ExitCode::Usage;
    case StoreError::Kind::Damaged:
    case StoreError::Kind::NewerSchema:
    case StoreError::Kind::UnknownId:
        return ExitCode::DataError;
    case StoreError::Kind::Unreachable:
    case StoreError::Kind::WriteFailed:
        // Leaves the switch for the IoError below, as would a kind that has no case here.
        break;
    }
    return ExitCode::IoError;
}

Failure failure(const StoreError &error)
{
    return { exitCode(error), error.message };
}

// Callers test the store pointer: when it is null, `failure` holds the reason.
Opened open(const QString &argument, StoreDatabase::Missing missing)
{
    Opened opened;
    const AddressResult address = StoreAddresses::parse(chosenText(argument));
    if (!address.address) {
        opened.failure = { ExitCode::Usage, address.error };
        return opened;
    }
    StoreError error;
    opened.store = HistoryStore::open(*address.address, missing, &error);
    if (!opened.store)
        opened.failure = failure(error);
    return opened;
}

Failure checkAddress(const QString &argument)
{
    const AddressResult address = StoreAddresses::parse(chosenText(argument));
    if (address.address)
        return {};
    return { ExitCode::Usage, address.error };
}

RecordContext context(const InstrumentAddress &address, const QString &frontEnd)
{
    return { address.host, address.port, QStringLiteral(ERRORTERMS_VERSION), frontEnd };
}

QString storeBeside(const QString &argument, const Reading &reading, const RecordContext &context,
                    const std::optional<AppliedProfile> &profile, qint64 *storedId)
{
    const Opened opened = open(argument, StoreDatabase::Missing::Create);
    StoreError error;
    const auto result = opened.store ? opened.store->record(reading, context, profile, &error)
                                     : std::nullopt;
    // Written only on success, so after a failure the caller's variable keeps the value it had.
    if (result && storedId)
        *storedId = result->readingId;
    if (result)
        return {};
    // When the store did not open, record() never ran and `error` is still empty; the cause is
    // then in opened.failure.
    const QString cause = opened.store ? error.message : opened.failure.message;
    return QStringLiteral("error-terms: warning: the reading was not stored: %1").arg(cause);
}

} // namespace StoreOption
