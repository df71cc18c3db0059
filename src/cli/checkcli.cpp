// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkcli.h"

#include "cli/appliedprofile.h"
#include "cli/readingof.h"
#include "cli/storedreference.h"
#include "cli/storeoption.h"
#include "core/health/termseries.h"

#include <QTextStream>

namespace {

// Keeps the reading in the history, with the verdict of the profile it is checked against; a
// store that fails costs one warning line, never the check. Returns the reading's id in the
// store, 0 when it is not there.
qint64 storeReading(const CheckOptions &options, const InstrumentAddress &address,
                    const TermsRead &read, QTextStream &errors)
{
    const Reading reading = readingOf(read);
    std::optional<AppliedProfile> applied;
    QString refused;
    if (!options.check.profile.isEmpty()) {
        if (const auto profile = AppliedProfiles::load(options.check.profile, &refused))
            applied = AppliedProfiles::apply(*profile, reading);
    }
    qint64 id = 0;
    const QString warning = StoreOption::storeBeside(
        options.store, reading, StoreOption::context(address, QStringLiteral("check")), applied, &id);
    if (!warning.isEmpty())
        errors << warning << Qt::endl;
    return id;
}

// The reference from the history, where a CSV file's would be.
Failure addStoredReference(const CheckOptions &options, const TermsRead &read, qint64 checkedId,
                           CheckCommand::Prepared *prepared)
{
    const StoredReference::Found found
        = StoredReference::find(options.check.reference, options.store, readingOf(read), checkedId);
    if (found.failure)
        return found.failure;
    prepared->setup.reference = found.terms;
    prepared->setup.referenceName = found.name;
    return {};
}

} // namespace

int runCheck(const CheckOptions &options, QTextStream &out, QTextStream &errors, bool terminal)
{
    Failure refused;
    const auto address = InstrumentSession::address(options.connection, &refused);
    if (!address)
        return InstrumentSession::report(errors, refused);
    // A profile or reference that is refused ends the run before the instrument is asked
    // anything: a reading that nothing can be checked against is wasted.
    // A reference in the history is found once the instrument has said who it is.
    const bool storedReference = StoredReference::isStored(options.check.reference);
    CheckCommand::Options fileOptions = options.check;
    if (storedReference)
        fileOptions.reference.clear();
    CheckCommand::Prepared prepared = CheckCommand::prepare(fileOptions);
    if (!prepared.ok)
        return InstrumentSession::report(errors, { ExitCode::Usage, prepared.error });
    if (const Failure badStore = StoreOption::checkAddress(options.store); !options.noStore && badStore)
        return InstrumentSession::report(errors, badStore);

    TermsRead read;
    {
        Progress progress(errors, terminal);
        read = InstrumentSession::readTerms(*address, options.connection.timeoutMs, progress);
    }
    if (read.failure)
        return InstrumentSession::report(errors, read.failure);
    const qint64 checkedId = options.noStore ? 0 : storeReading(options, *address, read, errors);
    if (const Failure failure = storedReference ? addStoredReference(options, read, checkedId, &prepared)
                                                : Failure();
        failure)
        return InstrumentSession::report(errors, failure);
    // A verdict on the terms that could be used would pass over the one that could not.
    if (const Failure failure = InstrumentSession::leftOut(read.reading); failure)
        return InstrumentSession::report(errors, failure);

    CheckCommand::Reading checked;
    checked.identityReply = read.instrument.replies.value(0);
    checked.calibrationReply = read.reading.calibrationReply;
    for (const TermReading &term : qAsConst(read.reading.terms))
        checked.terms.append(TermSeries::fromTermData(term.name, term.data));
    const int code = CheckCommand::finish(prepared, checked, options.check, out, errors);
    out.flush();
    errors.flush();
    return code;
}
