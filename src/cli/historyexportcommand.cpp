// SPDX-License-Identifier: GPL-3.0-or-later
// `history export`: a stored reading's files, as export wrote them when it was taken.
#include "cli/historycommand.h"

#include "cli/storeoption.h"
#include "core/files/csvwriter.h"
#include "core/files/touchstonewriter.h"

#include <QTextStream>

namespace HistoryCommand {

namespace {

// The reading in the shape the file writers take, the numbers exactly as stored: the same
// shape the readers give export.
ErrorTermReading writerReading(const Reading &reading)
{
    ErrorTermReading terms;
    terms.sweep.frequenciesHz = reading.frequenciesHz;
    // The writers' sweep carries both units: 1.5e9 Hz is appended as 1500 MHz.
    for (double hertz : reading.frequenciesHz)
        terms.sweep.frequenciesMHz.append(hertz / 1e6);
    terms.sweepParsed = true;
    terms.calibrationState = reading.calibrationState;
    terms.calibrationReply = reading.calibrationReply;
    terms.takenAt = reading.completedAt;
    terms.leftOut = reading.leftOut;
    for (const ReadingTerm &stored : reading.terms) {
        // The term starts from a copy of the sweep, so the sweep must be complete before this loop
        // runs.
        TermReading term { stored.catalogueIndex, stored.name, QString(), terms.sweep, true };
        for (const std::complex<double> &value : stored.values) {
            term.data.complexValues.append(QPointF(value.real(), value.imag()));
            // The decibels are worked out again from the stored complex value; the stored term
            // supplies no dB list here.
            term.data.valuesDb.append(magnitudeDb(value.real(), value.imag()));
        }
        terms.terms.append(term);
    }
    return terms;
}

} // namespace

int exportReading(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    // One run can write both formats. The CSV file comes first, and if it fails the Touchstone
    // files are not attempted.
    const auto id = readingId(request.arguments.first(), errors);
    if (!id)
        return ExitCode::Usage;
    StoreError error;
    const auto reading = store.reading(*id, &error);
    if (!reading)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    const ErrorTermReading terms = writerReading(*reading);
    if (request.isSet("csv")) {
        QVector<CsvBlock> blocks;
        // The blocks point into terms rather than copy it, so terms must stay alive and unchanged
        // until the save is done.
        for (const TermReading &term : terms.terms)
            blocks.append({ term.name, &term.data });
        const QString path = request.value("csv");
        // saveFailure() returns an empty Failure for a good save, which tests false here.
        if (const Failure failure = InstrumentSession::saveFailure(path, CsvWriter::save(path, blocks)))
            return InstrumentSession::report(errors, failure);
        // Paths are printed only after their save succeeded, so a script can take the lines of out
        // as files that exist.
        out << path << '\n';
    }
    if (request.isSet("touchstone")) {
        const QString folder = request.value("touchstone");
        QStringList files;
        // The identity is passed on its own because writerReading() does not carry it over. The
        // writer fills files with the names printed below.
        const SaveResult saved = TouchstoneWriter::save(folder, terms, reading->identity, &files);
        if (const Failure failure = InstrumentSession::saveFailure(folder, saved))
            return InstrumentSession::report(errors, failure);
        for (const QString &file : files)
            out << file << '\n';
    }
    return ExitCode::Ok;
}

} // namespace HistoryCommand
