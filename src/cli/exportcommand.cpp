// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exportcommand.h"

#include "cli/instrumentsession.h"
#include "cli/readingof.h"
#include "cli/storeoption.h"
#include "gui/charts/errorterm.h"
#include "core/files/csvwriter.h"
#include "gui/pdf/pdfwriter.h"
#include "core/files/touchstonewriter.h"
#include "gui/charts/chartview.h"

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

using InstrumentSession::saveFailure;

// Runs one export from connection to closing summary. runExport checks the addresses, reads the
// terms, offers the reading to the history store and then writes the CSV, Touchstone and PDF files
// that were asked for, in that order. Each step yields a Failure that is false on success; the
// first real one is reported and its exit code returned, which skips the remaining steps. A store
// that cannot take the reading is the exception and causes only a warning.
QString sizeText(const QString &path)
{
    return QStringLiteral("%1 (%2 bytes)")
        .arg(QDir::toNativeSeparators(path))
        .arg(QFileInfo(path).size());
}

// Tells the kind from the number of terms. Those left out count too, so a one-port calibration
// with two usable terms and one left out still gives 3 and keeps its name. Any count other than 3
// or 4 is called full two-port.
QString calibrationKind(const ErrorTermReading &reading)
{
    switch (reading.terms.size() + reading.leftOut.size()) {
    case 3:
        return QStringLiteral("one-port");
    case 4:
        return QStringLiteral("one-path two-port");
    default:
        return QStringLiteral("full two-port");
    }
}

// The charts of the PDF, built without ever being shown.
Failure writePdf(const QString &path, const ErrorTermReading &reading)
{
    // Owns the charts, while views holds plain pointers into them, so it has to live until the
    // save has returned.
    std::vector<std::unique_ptr<ErrorTerm>> terms;
    QVector<QtCharts::QChartView *> views;
    for (const TermReading &term : reading.terms) {
        terms.push_back(std::make_unique<ErrorTerm>(term.data, term.name));
        // An animated chart could be drawn before its curves have reached their final place.
        terms.back()->setAnimated(false);
        views.append(terms.back()->chartView());
    }
    return saveFailure(path, PdfWriter::save(path, views));
}

} // namespace

int runExport(const ExportOptions &options, QTextStream &out, QTextStream &errors, bool terminal)
{
    const auto fail
        = [&errors](const Failure &failure) { return InstrumentSession::report(errors, failure); };
    Failure refused;
    const auto address = InstrumentSession::address(options.connection, &refused);
    if (!address)
        return fail(refused);
    // Checked before connecting, so a mistyped store address is reported without waiting for an
    // instrument read. With --no-store the result is ignored.
    if (const Failure badStore = StoreOption::checkAddress(options.store); !options.noStore && badStore)
        return fail(badStore);

    Progress progress(errors, terminal);
    const TermsRead read
        = InstrumentSession::readTerms(*address, options.connection.timeoutMs, progress);
    if (read.failure)
        return fail(read.failure);
    const InstrumentReading &instrument = read.instrument;
    const ErrorTermReading &reading = read.reading;
    // The reading is kept whatever becomes of the files.
    if (!options.noStore) {
        // An empty text means that there is nothing to warn about. The exit status is unaffected
        // either way.
        const QString warning = StoreOption::storeBeside(
            options.store, readingOf(read), StoreOption::context(*address, QStringLiteral("export")));
        if (!warning.isEmpty())
            progress.say(warning);
    }

    QStringList written;
    if (!options.csvFile.isEmpty()) {
        progress.say(QStringLiteral("writing %1").arg(options.csvFile));
        // The blocks point at the term data instead of holding it; read stays in scope until the
        // function ends, so the pointers remain valid during the save.
        QVector<CsvBlock> blocks;
        for (const TermReading &term : qAsConst(reading.terms))
            blocks.append({ term.name, &term.data });
        if (const Failure failure
            = saveFailure(options.csvFile, CsvWriter::save(options.csvFile, blocks));
            failure)
            return fail(failure);
        written.append(options.csvFile);
    }
    if (!options.touchstoneFolder.isEmpty()) {
        progress.say(QStringLiteral("writing %1").arg(options.touchstoneFolder));
        // Filled by the writer with the files it made, since one folder receives several and the
        // summary lists each with its size.
        QStringList files;
        const SaveResult saved = TouchstoneWriter::save(options.touchstoneFolder, reading,
                                                        instrument.identity, &files);
        if (const Failure failure = saveFailure(options.touchstoneFolder, saved); failure)
            return fail(failure);
        written += files;
    }
    if (!options.pdfFile.isEmpty()) {
        progress.say(QStringLiteral("writing %1").arg(options.pdfFile));
        if (const Failure failure = writePdf(options.pdfFile, reading); failure)
            return fail(failure);
        written.append(options.pdfFile);
    }

    out << "Instrument:  " << instrument.identity.summary() << '\n'
        << "Calibration: " << reading.calibrationState << " (" << calibrationKind(reading) << ")\n"
        << "Terms read:  " << reading.terms.size() << '\n'
        << "Points:      " << reading.points() << '\n';
    // Only the first name carries the label; later ones are indented by its 13 characters so that
    // the column lines up.
    for (int i = 0; i < reading.leftOut.size(); ++i)
        out << (i == 0 ? "Left out:    " : "             ") << reading.leftOut.at(i).name << '\n';
    if (written.isEmpty())
        out << "Files:       none asked for\n";
    for (int i = 0; i < written.size(); ++i)
        out << (i == 0 ? "Files:       " : "             ") << sizeText(written.at(i)) << '\n';
    // Empties the buffer of standard output first, so that the summary appears ahead of a failure
    // reported on standard error.
    out.flush();
    // The files hold the usable terms; a script still learns that some were not.
    if (const Failure failure = InstrumentSession::leftOut(reading); failure)
        return fail(failure);
    return ExitCode::Ok;
}
