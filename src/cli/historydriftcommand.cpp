// SPDX-License-Identifier: GPL-3.0-or-later
// `history drift`: one value per stored calibration of one term, oldest first.
#include "cli/historycommand.h"

#include "cli/historydates.h"
#include "cli/storeoption.h"
#include "core/files/saveresult.h"
#include "core/health/termcheck.h"
#include "history/termsummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <limits>

namespace HistoryCommand {

namespace {

// Turns the stored calibrations of one term into dated numbers for `history drift`. drift() checks
// the options through query(), asks the store for the instrument and the term's rows, and hands
// them to series(), which takes a number from the stored summary where it can and otherwise loads
// the term's values and cuts them to the asked range. The points go out as a CSV file, as JSON or
// as plain lines. NaN marks a point without a value along the whole path, and each output writes
// it in its own way. A store error at one step keeps the later ones from running.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The names --stat accepts, in the order the refusal lists them. fromSummary() and fromValues()
// compare against the same spellings and end in a fallback return, so a name added here needs a
// branch there too.
const QStringList Stats { "max-db", "mean-db", "worst-margin", "change-from-first" };

// An empty rangeHz means the whole sweep, and an empty profile means --profile was not given.
// Either one, when set, makes needsValues() true.
struct DriftQuery
{
    QString stat = QStringLiteral("max-db");
    std::optional<std::pair<double, double>> rangeHz;
    std::optional<LimitProfile> profile;
};

// A value left at NaN is a calibration that has no number for the asked statistic; its point is
// still listed.
struct DriftPoint
{
    qint64 id = 0;
    QDateTime completedAt;
    double value = NaN;
};

// The options of drift beside the instrument and the term, or the message refusing them.
std::optional<DriftQuery> query(const Request &request, QString *error)
{
    DriftQuery query;
    if (request.isSet("stat"))
        query.stat = request.value("stat");
    if (!Stats.contains(query.stat)) {
        *error = QStringLiteral("--stat is one of %1").arg(Stats.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    // True when just one of the two is given, so the block below can read both after testing one.
    if (request.isSet("from-hz") != request.isSet("to-hz")) {
        *error = QStringLiteral("--from-hz and --to-hz go together");
        return std::nullopt;
    }
    if (request.isSet("from-hz")) {
        bool fromOk = false;
        bool toOk = false;
        const double from = request.value("from-hz").toDouble(&fromOk);
        const double to = request.value("to-hz").toDouble(&toOk);
        if (!fromOk || !toOk || !(from <= to)) {
            *error = QStringLiteral("--from-hz and --to-hz are frequencies in Hz, the first not above the second");
            return std::nullopt;
        }
        query.rangeHz = std::make_pair(from, to);
    }
    if (request.isSet("profile")) {
        // The default's name selects the default profile; other text is handed to load() as given.
        const ProfileResult loaded = request.value("profile") == LimitProfiles::DefaultName
            ? LimitProfiles::loadDefault()
            : LimitProfiles::load(request.value("profile"));
        if (!loaded.profile) {
            *error = QStringLiteral("the limit profile was refused: %1").arg(loaded.error);
            return std::nullopt;
        }
        query.profile = loaded.profile;
    }
    return query;
}

// The points of the term inside the range.
TermSeries within(const TermSeries &term, const std::optional<std::pair<double, double>> &range)
{
    if (!range)
        return term;
    // Starts with the name alone; a range that holds no point of the sweep returns a series with
    // empty lists.
    TermSeries part { term.name, {}, {} };
    for (int i = 0; i < term.frequenciesHz.size(); ++i) {
        const double f = term.frequenciesHz.at(i);
        // Both ends belong to the range: 1e9 to 2e9 keeps a point at exactly 2e9. The frequency
        // and its value are appended together so that the two lists stay matched by index.
        if (f >= range->first && f <= range->second) {
            part.frequenciesHz.append(f);
            part.values.append(term.values.at(i));
        }
    }
    return part;
}

// The summary holds figures of the whole sweep, so a range, a profile given now, or a comparison
// with another calibration calls for the stored values. Without these, the store is not asked for
// the term row by row.
bool needsValues(const DriftQuery &query)
{
    return query.rangeHz || query.profile || query.stat == QLatin1String("change-from-first");
}

double fromSummary(const DriftQuery &query, const TermSummary &summary)
{
    if (query.stat == QLatin1String("max-db"))
        return summary.whole.maxDb;
    if (query.stat == QLatin1String("mean-db"))
        return summary.whole.meanDb;
    // Reached for worst-margin alone: query() refuses unknown names, and needsValues() sends
    // change-from-first to fromValues().
    return summary.worstMarginDb;
}

// Works on a series already cut to the range; first is the oldest calibration's series, cut the
// same way.
double fromValues(const DriftQuery &query, const TermSeries &term, const TermSeries &first)
{
    if (query.stat == QLatin1String("change-from-first")) {
        const auto change = TermCheck::compare(term, first);
        // A comparison that yields nothing becomes NaN, so the row stays in the output without a
        // number.
        return change ? change->maxDb : NaN;
    }
    // A range without a profile gets here with nothing to judge against, hence NaN.
    if (query.stat == QLatin1String("worst-margin"))
        return query.profile ? TermCheck::judge(term, *query.profile).worstMarginDb : NaN;
    const DbStats stats = TermSummaries::stats(term.values, 0, term.values.size());
    return query.stat == QLatin1String("max-db") ? stats.maxDb : stats.meanDb;
}

// Keeps the order of the rows, which must be oldest first for change-from-first to measure from
// the earliest calibration. On a store error the points gathered so far are dropped and the result
// is empty.
QVector<DriftPoint> series(HistoryStore &store, const QVector<DriftRow> &rows,
                           const DriftQuery &query, StoreError *error)
{
    QVector<DriftPoint> points;
    TermSeries first;
    for (const DriftRow &row : rows) {
        DriftPoint point { row.id, row.completedAt, NaN };
        if (!needsValues(query)) {
            point.value = fromSummary(query, row.summary);
        } else if (const auto term = store.term(row.id, row.summary.name, error)) {
            const TermSeries part = within(*term, query.rangeHz);
            // No point has been added yet only while the first row is handled, so that row becomes
            // the reference and is then compared with itself.
            if (points.isEmpty())
                first = part;
            point.value = fromValues(query, part, first);
        }
        // Checked before the append, so a row whose values could not be loaded does not pass for
        // one without a value.
        if (*error)
            return {};
        points.append(point);
    }
    return points;
}

// Uses the fewest digits that read back as the same double, with a point as the decimal sign in
// any locale. A value that is not finite gives an empty string, the empty last field of a CSV row.
QString numberText(double value)
{
    return std::isfinite(value) ? QString::number(value, 'g', QLocale::FloatingPointShortest)
                                : QString();
}

// The fields are a whole number, an ISO 8601 time and a number, none of which holds a comma, so
// nothing is quoted.
QByteArray csv(const QVector<DriftPoint> &points)
{
    QByteArray text("id,completed_at,value\n");
    for (const DriftPoint &point : points)
        text += QStringLiteral("%1,%2,%3\n")
                    .arg(point.id)
                    .arg(HistoryDates::json(point.completedAt), numberText(point.value))
                    .toUtf8();
    return text;
}

// JSON has no NaN or infinity; such a value is written as null, and the key stays present.
QByteArray json(const QVector<DriftPoint> &points)
{
    QJsonArray array;
    for (const DriftPoint &point : points)
        array.append(QJsonObject {
            { "id", point.id },
            { "completed_at", HistoryDates::json(point.completedAt) },
            { "value", std::isfinite(point.value) ? QJsonValue(point.value) : QJsonValue() } });
    return QJsonDocument(array).toJson();
}

// QSaveFile replaces the target only on commit, so a failed save leaves an earlier file as it was.
// The comma expression writes first and then yields the result of the commit.
int write(const QString &path, const QByteArray &text, QTextStream &errors)
{
    QSaveFile file(path);
    SaveResult saved = file.open(QIODevice::WriteOnly) ? (file.write(text), SaveResult::commit(file))
                                                       : SaveResult::notOpened(file);
    if (saved.ok)
        return ExitCode::Ok;
    return InstrumentSession::report(errors, InstrumentSession::saveFailure(path, saved));
}

} // namespace

// Usage mistakes are refused before the store is asked for anything. CSV goes to the file named by
// the option, while JSON and the plain listing go to out.
int drift(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    if (!request.isSet("instrument") || !request.isSet("term"))
        return InstrumentSession::report(errors, { ExitCode::Usage, QStringLiteral("drift needs --instrument and --term") });
    if (request.isSet("csv") && request.isSet("json"))
        return InstrumentSession::report(errors, { ExitCode::Usage, QStringLiteral("give --csv or --json, not both") });
    QString refused;
    const auto driftQuery = query(request, &refused);
    if (!driftQuery)
        return InstrumentSession::report(errors, { ExitCode::Usage, refused });
    StoreError error;
    const auto instrument = store.instrument(request.value("instrument"), &error);
    const QVector<DriftRow> rows = instrument ? store.termHistory(instrument->id, request.value("term"), &error)
                                              : QVector<DriftRow>();
    // An empty history without a store error is reported as an unknown id, so a mistyped term does
    // not look like an empty listing.
    if (!error && rows.isEmpty())
        error = { StoreError::Kind::UnknownId,
                  store.database().describe(QStringLiteral("holds no term \"%1\" of that instrument").arg(request.value("term"))) };
    const QVector<DriftPoint> points = error ? QVector<DriftPoint>() : series(store, rows, *driftQuery, &error);
    if (error)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    if (request.isSet("csv"))
        return write(request.value("csv"), csv(points), errors);
    if (request.isSet("json")) {
        out << QString::fromUtf8(json(points));
        return ExitCode::Ok;
    }
    for (const DriftPoint &point : points)
        out << point.id << "  " << HistoryDates::display(point.completedAt) << "  "
            << (std::isfinite(point.value) ? numberText(point.value) : QStringLiteral("-")) << '\n';
    return ExitCode::Ok;
}

} // namespace HistoryCommand
