// SPDX-License-Identifier: GPL-3.0-or-later
// `history list` and `history show`: what the store holds, from the summaries only.
#include "cli/historycommand.h"

#include "cli/historydates.h"
#include "cli/storeoption.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>

namespace HistoryCommand {

namespace {

// Prints what the store knows about readings, either as one line per reading or as the details of
// a single one, in plain text or JSON. list() turns its options into a filter and formats the rows
// the store returns; show() fetches one reading's details and hands them to printDetails() or
// detailsObject(). Both JSON forms are built on rowObject(), so a reading's common keys are the
// same in each. Numbers that are not finite become null in JSON and a dash in text.
QString instrumentName(const StoredInstrument &instrument)
{
    return QStringList { instrument.maker, instrument.model, instrument.serial }.join(QLatin1Char(' '));
}

// The verdict and the exclusion mark are added only when they apply, so a line has five to seven
// fields and the sixth can be either of them.
QString line(const ReadingRow &row)
{
    QStringList fields { QString::number(row.id), HistoryDates::display(row.completedAt),
                         instrumentName(row.instrument), row.calibration,
                         QStringLiteral("%1 points").arg(row.points) };
    if (!row.verdict.isEmpty())
        fields.append(row.verdict);
    if (row.excluded)
        fields.append(QStringLiteral("excluded"));
    return fields.join(QStringLiteral("  "));
}

// JSON cannot hold NaN or infinity, so those turn into null and the key stays in place.
QJsonValue number(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

// Also the start of detailsObject(), so a key changed here changes the output of both commands. An
// empty verdict is written as null, while an empty note stays an empty string.
QJsonObject rowObject(const ReadingRow &row)
{
    return { { "id", row.id },
             { "completed_at", HistoryDates::json(row.completedAt) },
             { "maker", row.instrument.maker },
             { "model", row.instrument.model },
             { "serial", row.instrument.serial },
             { "calibration", row.calibration },
             { "points", row.points },
             { "verdict", row.verdict.isEmpty() ? QJsonValue() : QJsonValue(row.verdict) },
             { "excluded", row.excluded },
             { "note", row.note } };
}

// Adds to the row's keys. Inserting a key that rowObject() already uses would replace its value.
QJsonObject detailsObject(const ReadingDetails &details)
{
    QJsonObject object = rowObject(details.row);
    object.insert("host", details.host);
    object.insert("port", details.port);
    object.insert("program_version", details.programVersion);
    object.insert("front_end", details.frontEnd);
    object.insert("software", details.software);
    QJsonObject information;
    // Keyed by name, so of two rows with one name the later wins, and the order of the rows is
    // lost. printDetails() keeps both.
    for (const InformationValue &row : details.information)
        information.insert(row.name, row.value);
    object.insert("information", information);
    object.insert("left_out", QJsonArray::fromStringList(details.leftOut));
    QJsonArray terms;
    for (const TermSummary &term : details.terms)
        terms.append(QJsonObject { { "name", term.name },
                                   { "min_db", number(term.whole.minDb) },
                                   { "max_db", number(term.whole.maxDb) },
                                   { "mean_db", number(term.whole.meanDb) },
                                   { "change_db", number(term.changeDb) },
                                   { "verdict", term.verdict.isEmpty() ? QJsonValue() : QJsonValue(term.verdict) } });
    object.insert("terms", terms);
    return object;
}

// Two decimals, so -0.126 shows as -0.13.
QString decibels(double value)
{
    return std::isfinite(value) ? QString::number(value, 'f', 2) : QStringLiteral("-");
}

// The labels are padded to 13 characters so that the values line up; a new label has to keep to
// that width.
void printDetails(const ReadingDetails &details, QTextStream &out)
{
    out << "Reading:     " << details.row.id << '\n'
        << "Completed:   " << HistoryDates::display(details.row.completedAt) << '\n'
        << "Instrument:  " << instrumentName(details.row.instrument) << ", software "
        << details.software << '\n'
        << "Address:     " << details.host << ':' << details.port << " (" << details.frontEnd
        << ", error-terms " << details.programVersion << ")\n"
        << "Calibration: " << details.row.calibration << '\n'
        << "Points:      " << details.row.points << '\n';
    for (const InformationValue &row : details.information)
        out << "  " << row.name << ": " << row.value << '\n';
    // The verdict is shown only beside the profile that gave it, so without a profile name the
    // line is dropped.
    if (!details.profileName.isEmpty())
        out << "Profile:     " << details.profileName << " (" << details.row.verdict << ")\n";
    if (!details.row.note.isEmpty())
        out << "Note:        " << details.row.note << '\n';
    if (details.row.excluded)
        out << "Excluded from drift, limits and the reference \"last\"\n";
    // The widths here and in the rows below must stay equal. A negative width aligns to the left,
    // a positive one to the right. A name longer than 34 characters is not cut but pushes its
    // row's numbers to the right.
    out << QStringLiteral("\n%1  %2  %3  %4  %5\n")
               .arg(QStringLiteral("Term"), -34)
               .arg(QStringLiteral("Min dB"), 8)
               .arg(QStringLiteral("Max dB"), 8)
               .arg(QStringLiteral("Mean dB"), 8)
               .arg(QStringLiteral("Change dB"), 9);
    for (const TermSummary &term : details.terms)
        out << QStringLiteral("%1  %2  %3  %4  %5\n")
                   .arg(term.name, -34)
                   .arg(decibels(term.whole.minDb), 8)
                   .arg(decibels(term.whole.maxDb), 8)
                   .arg(decibels(term.whole.meanDb), 8)
                   .arg(decibels(term.changeDb), 9);
    // Terms left out have no figures, so they follow the table as plain lines.
    for (const QString &name : details.leftOut)
        out << name << ": left out\n";
}

} // namespace

// An unknown instrument or a bad date ends the command before the store is asked for the list. No
// matching reading is not an error: the text output is then empty and the JSON an empty array.
int list(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    ListFilter filter;
    StoreError error;
    if (request.isSet("instrument")) {
        const auto instrument = store.instrument(request.value("instrument"), &error);
        if (!instrument)
            return InstrumentSession::report(errors, StoreOption::failure(error));
        filter.instrumentId = instrument->id;
    }
    // Each entry ties an option to its edge of the day and to the filter field it fills, by
    // pointer. A bare date such as 2024-05-01 therefore means the start of that day for --since
    // and its end for --until, so both include the day.
    for (const auto &[name, edge, target] :
         { std::make_tuple("since", HistoryDates::Edge::Start, &filter.since),
           std::make_tuple("until", HistoryDates::Edge::End, &filter.until) }) {
        if (!request.isSet(name))
            continue;
        *target = HistoryDates::parse(request.value(name), edge);
        // Tests the optional behind the pointer: an option that was given but did not parse is
        // refused instead of being dropped from the filter.
        if (!*target)
            return InstrumentSession::report(
                errors, { ExitCode::Usage, QStringLiteral("--%1 is not an ISO 8601 date or date-time: \"%2\"")
                                               .arg(name, request.value(name)) });
    }
    const QVector<ReadingRow> rows = store.list(filter, &error);
    // Rows can be empty for good reasons, so failure is read from the error and not from the list.
    if (error)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    if (request.isSet("json")) {
        QJsonArray array;
        for (const ReadingRow &row : rows)
            array.append(rowObject(row));
        out << QJsonDocument(array).toJson();
        return ExitCode::Ok;
    }
    for (const ReadingRow &row : rows)
        out << line(row) << '\n';
    return ExitCode::Ok;
}

// Both output forms come from the same fetched details, so --json changes the layout and not the
// source.
int show(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    const auto id = readingId(request.arguments.first(), errors);
    if (!id)
        return ExitCode::Usage;
    StoreError error;
    const auto details = store.details(*id, &error);
    if (!details)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    if (request.isSet("json"))
        out << QJsonDocument(detailsObject(*details)).toJson();
    else
        printDetails(*details, out);
    return ExitCode::Ok;
}

} // namespace HistoryCommand
