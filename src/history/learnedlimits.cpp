// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/learnedlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace LearnedLimits {

namespace {

// Derives a limit profile from a set of readings and writes it as JSON. `learn` goes through the
// first reading's terms and, for each band of its sweep, has `widen` gather the extremes over the
// readings with that same sweep, then `limitOf` turns them into a limit. Infinity marks extremes
// that have seen no value yet, and such a band gets no limit. `toJson` writes just the bounds that
// are set.
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Starts inside out so that the first finite value replaces both ends. If none comes, `highest`
// stays at minus infinity, which `learn` tests for.
struct Extremes
{
    double lowest = Infinity;
    double highest = -Infinity;
};

// Tells by the name alone, in upper or lower case, whether `limitOf` also sets a lower bound.
bool isTracking(const QString &name)
{
    return name.contains(QLatin1String("Tracking"), Qt::CaseInsensitive);
}

// The lowest and highest finite dB of the term over the points from `fromHz` to `toHz`.
void widen(Extremes *extremes, const QVector<double> &frequencies,
           const QVector<std::complex<double>> &values, double fromHz, double toHz)
{
    for (int i = 0; i < frequencies.size() && i < values.size(); ++i) {
        // Both edges belong to the band, so a point exactly on an inner edge counts in the two
        // bands that meet there.
        if (frequencies.at(i) < fromHz || frequencies.at(i) > toHz)
            continue;
        // A magnitude of 0.1 gives -20 dB. Zero gives minus infinity, which the next test drops;
        // otherwise one such point would pull the lower bound down without end.
        const double db = 20 * std::log10(std::abs(values.at(i)));
        if (!std::isfinite(db))
            continue;
        extremes->lowest = std::min(extremes->lowest, db);
        extremes->highest = std::max(extremes->highest, db);
    }
}

// Needs extremes that hold at least one value. A tracking term seen from -0.3 to 0.2 dB with a
// margin of 1 gets -1.3 to 1.2 dB; another term gets only the 1.2.
Limit limitOf(const QString &name, const Extremes &extremes, double fromHz, double toHz,
              double marginDb)
{
    Limit limit;
    limit.term = name;
    limit.maxDb = extremes.highest + marginDb;
    if (isTracking(name))
        limit.minDb = extremes.lowest - marginDb;
    limit.fromHz = fromHz;
    limit.toHz = toHz;
    return limit;
}

} // namespace

LimitProfile learn(const QVector<Reading> &readings, const Options &options)
{
    LimitProfile profile;
    profile.name = QStringLiteral("Learned from %1, margin %2 dB")
                       .arg(options.provenance)
                       .arg(options.marginDb);
    profile.comment = QStringLiteral("Per term and band: the worst value seen plus the margin.");
    // A reading as bad as the worst one learned is still no warning.
    profile.warnMarginDb = options.marginDb / 2;
    // Without readings or a sweep there is nothing to cut into bands; the profile returned has its
    // name, comment and warning margin but no limits.
    if (readings.isEmpty() || readings.first().frequenciesHz.isEmpty())
        return profile;
    const QVector<double> &sweep = readings.first().frequenciesHz;
    const double start = sweep.first();
    // A sweep from 100 to 1100 Hz in 10 bands gives a width of 100: band 0 runs from 100 to 200,
    // band 9 from 1000 to 1100.
    const double width = (sweep.last() - start) / options.bands;
    // The first reading decides the terms as well as the sweep; a term found only in later
    // readings gets no limit.
    for (const ReadingTerm &term : readings.first().terms) {
        for (int band = 0; band < options.bands; ++band) {
            const double fromHz = start + band * width;
            // The last band ends at the sweep's own last frequency, because a sum rounded slightly
            // low would leave out the final point.
            const double toHz = band == options.bands - 1 ? sweep.last() : start + (band + 1) * width;
            Extremes extremes;
            for (const Reading &reading : readings) {
                // The frequencies must be equal one for one, since `widen` pairs each value with
                // `sweep` by index.
                if (reading.frequenciesHz != sweep)
                    continue;
                for (const ReadingTerm &same : reading.terms) {
                    if (same.name == term.name)
                        widen(&extremes, sweep, same.values, fromHz, toHz);
                }
            }
            // A band narrower than the spacing of the points may hold none, and JSON has no way to
            // write an infinite bound.
            if (std::isfinite(extremes.highest))
                profile.limits.append(limitOf(term.name, extremes, fromHz, toHz, options.marginDb));
        }
    }
    return profile;
}

QByteArray toJson(const LimitProfile &profile)
{
    QJsonArray limits;
    for (const Limit &limit : profile.limits) {
        // A bound that is not set is left out of the object and not written as null.
        QJsonObject object { { "term", limit.term } };
        if (limit.minDb)
            object.insert("min_db", *limit.minDb);
        if (limit.maxDb)
            object.insert("max_db", *limit.maxDb);
        if (limit.fromHz)
            object.insert("from_hz", *limit.fromHz);
        if (limit.toHz)
            object.insert("to_hz", *limit.toHz);
        limits.append(object);
    }
    const QJsonObject root { { "name", profile.name },
                             { "comment", profile.comment },
                             { "warn_margin_db", profile.warnMarginDb },
                             { "limits", limits } };
    return QJsonDocument(root).toJson();
}

} // namespace LearnedLimits
