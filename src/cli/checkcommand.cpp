// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkcommand.h"

#include "cli/exitcodes.h"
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

int exitCodeOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Passes:
        return ExitCode::Ok;
    case Outcome::DoesNotPass:
        return ExitCode::DoesNotPass;
    case Outcome::NotChecked:
        break;
    }
    return ExitCode::NotChecked;
}

} // namespace

Prepared prepare(const Options &options)
{
    Prepared prepared;
    QString error;
    if (!prepared.setup.chooseProfile(
            options.profile.isEmpty() ? LimitProfiles::DefaultName : options.profile, &error)) {
        prepared.error = tr("the limit profile was refused: %1").arg(error);
        return prepared;
    }
    if (!prepared.setup.chooseReference(options.reference, &error)) {
        prepared.error = tr("the reference was refused: %1").arg(error);
        return prepared;
    }
    prepared.ok = true;
    return prepared;
}

int finish(const Prepared &prepared, const Reading &reading, const Options &options,
           QTextStream &out, QTextStream &err)
{
    const CheckSetup &setup = prepared.setup;
    HealthReport report = Health::check(reading.terms, setup.profile, setup.reference);
    report.instrument = withoutLineEnd(reading.identityReply);
    report.calibration = withoutLineEnd(reading.calibrationReply);
    report.referenceName = setup.referenceName;
    const int code = exitCodeOf(report.outcome());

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
