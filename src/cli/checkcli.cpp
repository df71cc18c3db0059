// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkcli.h"

#include "core/health/termseries.h"

#include <QTextStream>

int runCheck(const CheckOptions &options, QTextStream &out, QTextStream &errors, bool terminal)
{
    Failure refused;
    const auto address = InstrumentSession::address(options.connection, &refused);
    if (!address)
        return InstrumentSession::report(errors, refused);
    // A profile or reference that is refused ends the run before the instrument is asked
    // anything: a reading that nothing can be checked against is wasted.
    const CheckCommand::Prepared prepared = CheckCommand::prepare(options.check);
    if (!prepared.ok)
        return InstrumentSession::report(errors, { ExitCode::Usage, prepared.error });

    TermsRead read;
    {
        Progress progress(errors, terminal);
        read = InstrumentSession::readTerms(*address, options.connection.timeoutMs, progress);
    }
    if (read.failure)
        return InstrumentSession::report(errors, read.failure);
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
