// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkcommand.h"

#include "cli/exitcodes.h"
#include "core/files/csvreader.h"
#include "core/files/saveresult.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace CheckCommand {

namespace {

const QString StandardOutput = QStringLiteral("-");

QString tr(const char *text)
{
    return QCoreApplication::translate("CheckCommand", text);
}

QString withoutLineEnd(QString reply)
{
    while (reply.endsWith(QLatin1Char('\n')) || reply.endsWith(QLatin1Char('\r')))
        reply.chop(1);
    return reply;
}

} // namespace

Prepared prepare(const Options &options)
{
    Prepared prepared;
    if (!options.profile.isEmpty()) {
        const ProfileResult result = options.profile == LimitProfiles::DefaultName
            ? LimitProfiles::loadDefault()
            : LimitProfiles::load(options.profile);
        if (!result.profile) {
            prepared.error = tr("the limit profile was refused: %1").arg(result.error);
            return prepared;
        }
        prepared.profile = result.profile;
    }
    if (!options.reference.isEmpty()) {
        const CsvReadResult read = CsvReader::read(options.reference);
        if (!read.ok) {
            prepared.error = tr("the reference was refused: %1").arg(read.error);
            return prepared;
        }
        QVector<TermSeries> terms;
        for (const CsvTerm &term : read.terms)
            terms.append(TermSeries::fromTermData(term.name, term.data));
        prepared.reference = terms;
        prepared.referenceName = options.reference;
    }
    prepared.ok = true;
    return prepared;
}

int finish(const Prepared &prepared, const Reading &reading, const Options &options,
           QTextStream &out, QTextStream &err)
{
    HealthReport report = Health::check(reading.terms, prepared.profile, prepared.reference);
    report.instrument = withoutLineEnd(reading.identityReply);
    report.calibration = withoutLineEnd(reading.calibrationReply);
    report.referenceName = prepared.referenceName;
    const int code = report.passes() ? ExitCode::Ok : ExitCode::DoesNotPass;

    const bool jsonToOutput = options.json == StandardOutput;
    // Which instrument and calibration the table is about, as a log of the run keeps it.
    (jsonToOutput ? err : out)
        << tr("Instrument:  %1\nCalibration: %2\n\n").arg(report.instrument, report.calibration)
        << Health::summaryText(report);
    if (options.json.isEmpty())
        return code;
    const QByteArray json = Health::toJson(report);
    if (jsonToOutput) {
        out << QString::fromUtf8(json);
        out.flush();
        return code;
    }
    QSaveFile file(options.json);
    SaveResult saved;
    if (file.open(QIODevice::WriteOnly)) {
        file.write(json);
        saved = SaveResult::commit(file);
    } else {
        saved = SaveResult::notOpened(file);
    }
    if (!saved.ok) {
        err << tr("error-terms: cannot write %1: %2\n").arg(options.json, saved.error);
        return ExitCode::ofFailedSave(saved);
    }
    return code;
}

} // namespace CheckCommand
