// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/driftseries.h"

#include "core/health/termcheck.h"

#include <QLocale>

#include <cmath>

namespace DriftSeries {

namespace {

// Gives NaN for a band outside the summary's list, and for the change from the first, which a
// single summary cannot tell.
double summaryValue(const TermSummary &summary, DriftStatistic statistic, int band)
{
    switch (statistic) {
    case DriftStatistic::MaxDb:
        return summary.whole.maxDb;
    case DriftStatistic::MeanDbInBand:
        return band >= 0 && band < summary.bands.size()
            ? summary.bands.at(band).meanDb
            : std::numeric_limits<double>::quiet_NaN();
    case DriftStatistic::WorstMargin:
        return summary.worstMarginDb;
    case DriftStatistic::ChangeFromFirst:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Expects the rows oldest first, because the first row that has the term becomes the reference for
// all later ones. That row is also compared with itself. Each row costs one query of the store,
// and an error in one of them discards the whole series rather than returning part of it.
QVector<DriftPoint> changesFromFirst(HistoryStore &store, const QVector<DriftRow> &rows,
                                     const QString &name, StoreError *error)
{
    QVector<DriftPoint> points;
    std::optional<TermSeries> first;
    for (const DriftRow &row : rows) {
        DriftPoint point { row.id, row.completedAt, std::numeric_limits<double>::quiet_NaN() };
        const auto term = store.term(row.id, name, error);
        // An empty result means either that the reading lacks the term or that the read failed;
        // only the error tells them apart.
        if (*error)
            return {};
        if (term && !first)
            first = term;
        // A reading without the term, or one that cannot be compared with the reference, keeps its
        // NaN and still gets a point, so the points match the rows one for one.
        if (term) {
            const auto change = TermCheck::compare(*term, *first);
            point.value = change ? change->maxDb : point.value;
        }
        points.append(point);
    }
    return points;
}

// The term's bands in every reading that is not excluded, oldest first: the store's own drift
// query reads the whole-sweep figures only.
QVector<DriftRow> withBands(StoreDatabase &store, qint64 instrumentId, const QString &name,
                            StoreError *error)
{
    QSqlQuery query = store.run(
        QStringLiteral("SELECT r.id, r.completed_at_ms, s.bands"
                       " FROM readings r JOIN term_summaries s ON s.reading_id = r.id"
                       " WHERE r.instrument_id = ? AND r.excluded = 0 AND s.name = ?"
                       " ORDER BY r.completed_at_ms, r.id"),
        { instrumentId, name }, error, StoreError::Kind::Unreachable);
    QVector<DriftRow> rows;
    while (!*error && query.next()) {
        DriftRow row;
        row.id = query.value(0).toLongLong();
        row.completedAt = HistoryTime::fromStored(query.value(1).toLongLong());
        row.summary.name = name;
        // Only the name and the bands of the summary are filled. The other figures keep their
        // defaults, so these rows serve the mean in a band and no other statistic.
        row.summary.bands = TermSummaries::bandsFromBlob(query.value(2).toByteArray());
        rows.append(row);
    }
    return rows;
}

} // namespace

const QVector<DriftStatistic> &statistics()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QVector<DriftStatistic> all { DriftStatistic::MaxDb, DriftStatistic::MeanDbInBand,
                                               DriftStatistic::WorstMargin,
                                               DriftStatistic::ChangeFromFirst };
    return all;
}

QString name(DriftStatistic statistic)
{
    switch (statistic) {
    case DriftStatistic::MaxDb:
        return QStringLiteral("Max dB");
    case DriftStatistic::MeanDbInBand:
        return QStringLiteral("Mean dB in a band");
    case DriftStatistic::WorstMargin:
        return QStringLiteral("Worst margin (dB)");
    case DriftStatistic::ChangeFromFirst:
        return QStringLiteral("Change from first (dB)");
    }
    return QString();
}

QVector<DriftPoint> fromSummaries(const QVector<DriftRow> &rows, DriftStatistic statistic,
                                  int band)
{
    QVector<DriftPoint> points;
    points.reserve(rows.size());
    for (const DriftRow &row : rows)
        points.append({ row.id, row.completedAt, summaryValue(row.summary, statistic, band) });
    return points;
}

// Chooses the cheapest source that has the figure: the band query for a mean in a band,
// termHistory for the rest. For the change from the first, termHistory only supplies the readings
// and their order, and changesFromFirst then loads the values.
QVector<DriftPoint> series(HistoryStore &store, qint64 instrumentId, const QString &name,
                           DriftStatistic statistic, int band, StoreError *error)
{
    const QVector<DriftRow> rows = statistic == DriftStatistic::MeanDbInBand
        ? withBands(store.database(), instrumentId, name, error)
        : store.termHistory(instrumentId, name, error);
    if (*error)
        return {};
    if (statistic == DriftStatistic::ChangeFromFirst)
        return changesFromFirst(store, rows, name, error);
    return fromSummaries(rows, statistic, band);
}

// A line is drawn only where one number is true for the whole chart. With a single limit of -30 dB
// for the term and no frequency edges the result is -30. A second limit that applies to the same
// term gives no line, even if it covers only part of the sweep, and neither does a single limit
// with an edge set.
std::optional<double> limit(DriftStatistic statistic, const LimitProfile *profile,
                            const QString &termName)
{
    // A margin is measured from the limit itself, so its line is 0 with or without a profile.
    if (statistic == DriftStatistic::WorstMargin)
        return 0.0;
    if (statistic != DriftStatistic::MaxDb || !profile)
        return std::nullopt;
    std::optional<Limit> only;
    for (const Limit &candidate : profile->limits) {
        if (!candidate.appliesTo(termName))
            continue;
        if (only)
            return std::nullopt;
        only = candidate;
    }
    // A limit over part of the sweep says nothing about the maximum over all of it.
    if (!only || only->fromHz || only->toHz)
        return std::nullopt;
    return only->maxDb;
}

QByteArray csv(const QVector<DriftPoint> &points)
{
    QByteArray text("id,completed_at,value\n");
    for (const DriftPoint &point : points) {
        // The shortest form that reads back as the same double, so 0.1 is written as 0.1.
        // Infinities are left empty just as NaN is: reading 7 without a value gives a line that
        // starts with 7 and ends in a comma.
        const QString value = std::isfinite(point.value)
            ? QString::number(point.value, 'g', QLocale::FloatingPointShortest)
            : QString();
        text += QStringLiteral("%1,%2,%3\n")
                    .arg(point.id)
                    .arg(point.completedAt.toUTC().toString(Qt::ISODateWithMs), value)
                    .toUtf8();
    }
    return text;
}

} // namespace DriftSeries
