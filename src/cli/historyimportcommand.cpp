// SPDX-License-Identifier: GPL-3.0-or-later
// `history import`: CSV files this program saved earlier join the history.
#include "cli/historycommand.h"

#include "cli/storeoption.h"
#include "core/files/csvreader.h"
#include "core/terms/catalogue.h"

#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace HistoryCommand {

namespace {

// The frequency in hertz of a CSV file's megahertz: the whole number of hertz it was made
// from, where it is one.
double hertzOf(double megahertz)
{
    const double hertz = megahertz * 1e6;
    const double whole = std::round(hertz);
    // Multiplying by 1e6 can leave a tiny rounding error, and sweeps are compared exactly
    // elsewhere, as in `history limits`. Within a thousandth of a hertz the whole number wins:
    // 299999999.99999994 becomes 300000000. A file's 0.0000005 MHz is about 0.5 Hz, too far from a
    // whole number, and stays as it is.
    return std::abs(hertz - whole) <= 1e-3 ? whole : hertz;
}

// The match is exact, case included; -1 means the catalogue has no such name, and readingOfCsv()
// refuses the file on it.
int catalogueIndexOf(const QString &name)
{
    const Catalogue &catalogue = errorTermCatalogue();
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).second == name)
            return i;
    }
    return -1;
}

// The reading a CSV file holds, or the message that refuses it.
std::optional<Reading> readingOfCsv(const QString &path, const InstrumentIdentity &identity,
                                    QString *error)
{
    const CsvReadResult read = CsvReader::read(path);
    if (!read.ok) {
        *error = read.error;
        return std::nullopt;
    }
    Reading reading;
    reading.identity = identity;
    // The file's modification time stands in for the time of the calibration, so a file changed
    // since then enters the history under the later time.
    reading.completedAt = QFileInfo(path).lastModified().toUTC();
    // Relies on a result that is ok holding at least one term. The first term's sweep becomes that
    // of the whole reading.
    for (double megahertz : read.terms.first().data.frequenciesMHz)
        reading.frequenciesHz.append(hertzOf(megahertz));
    for (const CsvTerm &term : read.terms) {
        ReadingTerm stored { catalogueIndexOf(term.name), term.name, {} };
        // A reading has a single frequency list, so the other terms must match the first one's
        // megahertz values exactly. One bad term refuses the whole file.
        if (stored.catalogueIndex < 0 || term.data.frequenciesMHz != read.terms.first().data.frequenciesMHz) {
            *error = QStringLiteral("%1: the term \"%2\" is not one of the catalogue's, or has a sweep of its own")
                         .arg(path, term.name);
            return std::nullopt;
        }
        for (const QPointF &value : term.data.complexValues)
            stored.values.append(std::complex<double>(value.x(), value.y()));
        reading.terms.append(stored);
    }
    return reading;
}

} // namespace

// Files are handled one by one, and a failure does not stop the ones after it.
int import(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    const QStringList identity = request.value("instrument").split(QLatin1Char(','));
    // Counts the parts without looking inside them: "A,B" is refused, while "A,B," passes with an
    // empty serial.
    if (identity.size() != 3)
        return InstrumentSession::report(
            errors, { ExitCode::Usage, QStringLiteral("import of a CSV file needs --instrument MAKER,MODEL,SERIAL") });
    RecordContext context { QString(), 0, QStringLiteral(ERRORTERMS_VERSION), QStringLiteral("import"), true };
    int code = ExitCode::Ok;
    for (const QString &path : request.arguments) {
        QString refused;
        // The comma expression sets the message and yields an empty optional, so a folder takes
        // the same path below as a file that was refused.
        const auto reading = QFileInfo(path).isDir()
            ? (refused = QStringLiteral("%1: importing a Touchstone set is not supported yet").arg(path), std::nullopt)
            : readingOfCsv(path, { identity.at(0), identity.at(1), identity.at(2), QString() }, &refused);
        StoreError error;
        const auto result = reading ? store.record(*reading, context, std::nullopt, &error) : std::nullopt;
        // A reading the store already has counts as success too; its existing id is printed and
        // the exit code is untouched.
        if (result) {
            out << path << ": " << (result->stored ? "stored reading " : "already stored as reading ")
                << result->readingId << Qt::endl;
            continue;
        }
        const Failure failure = reading ? StoreOption::failure(error) : Failure { ExitCode::DataError, refused };
        InstrumentSession::report(errors, failure);
        // The first failure decides the exit code, so a usable file after a bad one does not turn
        // the result back to Ok.
        if (code == ExitCode::Ok)
            code = failure.code;
    }
    return code;
}

} // namespace HistoryCommand
