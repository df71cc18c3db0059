// SPDX-License-Identifier: GPL-3.0-or-later
// `history note`, `exclude` and `delete`: what people mark in a history.
#include "cli/historycommand.h"

#include "cli/historydates.h"
#include "cli/storeoption.h"

#include <QTextStream>

namespace HistoryCommand {

namespace {

// Carries out the three changes a person can make to a stored reading: a note, an exclusion and a
// deletion. Each command turns its first argument into an id, calls the store, and ends in this
// function, which reports the store's error or prints one line saying what was done. The sentence
// is built before the outcome is known and printed only on success. Deletion alone looks the
// reading up first and asks for an answer unless --yes is given.
int edited(bool done, const StoreError &error, const QString &what, QTextStream &out,
           QTextStream &errors)
{
    if (!done)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    out << what << Qt::endl;
    return ExitCode::Ok;
}

} // namespace

int note(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    const auto id = readingId(request.arguments.first(), errors);
    // readingId() was handed the error stream, so only the exit code is left to return.
    if (!id)
        return ExitCode::Usage;
    StoreError error;
    // Needs a second argument in the list; at() does not cope with a missing one.
    const bool done = store.setNote(*id, request.arguments.at(1), &error);
    return edited(done, error, QStringLiteral("noted reading %1").arg(*id), out, errors);
}

int exclude(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    const auto id = readingId(request.arguments.first(), errors);
    if (!id)
        return ExitCode::Usage;
    StoreError error;
    const bool done = store.setExcluded(*id, true, &error);
    return edited(done, error, QStringLiteral("excluded reading %1").arg(*id), out, errors);
}

int remove(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors,
           QTextStream &input)
{
    const auto id = readingId(request.arguments.first(), errors);
    if (!id)
        return ExitCode::Usage;
    StoreError error;
    // Fetched even with --yes: a reading that cannot be looked up ends here, before the question
    // and the removal.
    const auto details = store.details(*id, &error);
    if (!details)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    if (!request.isSet("yes")) {
        const ReadingRow &row = details->row;
        // The question goes to the error stream, which keeps out for results. It ends without a
        // newline, so it must be flushed before readLine() waits.
        errors << QStringLiteral("Delete reading %1 of %2 %3 %4, taken %5? [y/N] ")
                      .arg(row.id)
                      .arg(row.instrument.maker, row.instrument.model, row.instrument.serial,
                           HistoryDates::display(row.completedAt))
               << Qt::flush;
        // At the end of the input the line is empty, which counts as a no, so a run without anyone
        // to answer deletes nothing.
        const QString answer = input.readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return InstrumentSession::report(
                errors, { ExitCode::Usage, QStringLiteral("nothing deleted (answer y, or give --yes)") });
    }
    const bool done = store.remove(*id, &error);
    return edited(done, error, QStringLiteral("deleted reading %1").arg(*id), out, errors);
}

} // namespace HistoryCommand
