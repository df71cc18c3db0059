// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/storedvalues.h"

#include "history/termblob.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace StoredValues {

namespace {

// The hash finds the candidate quickly; the bytes themselves decide whether it repeats.
QByteArray contentHash(const Reading &reading, const EncodedReading &encoded)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto addSized = [&hash](const QByteArray &bytes) {
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    addSized(encoded.frequencies);
    addSized(reading.calibrationReply.toUtf8());
    for (int i = 0; i < reading.terms.size(); ++i) {
        addSized(QByteArray::number(reading.terms.at(i).catalogueIndex));
        addSized(encoded.terms.at(i));
    }
    return hash.result().toHex();
}

qint64 insertReading(StoreDatabase &store, qint64 instrument, const Reading &reading,
                     const EncodedReading &encoded, const RecordContext &context,
                     const std::optional<AppliedProfile> &profile, StoreError *error)
{
    QSqlQuery inserted = store.run(
        QStringLiteral(
            "INSERT INTO readings (instrument_id, completed_at_ms, last_seen_ms, host, port,"
            " program_version, front_end, software, information, calibration_reply,"
            " calibration_state, left_out, points, content_hash, profile_name, profile_hash,"
            " verdict) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " RETURNING id"),
        { instrument, encoded.completedMs, encoded.completedMs, text(context.host), context.port,
          text(context.programVersion), text(context.frontEnd), text(reading.identity.software),
          informationToJson(reading.information), text(reading.calibrationReply),
          text(reading.calibrationState), leftOutToJson(reading.leftOut), reading.points(),
          QString::fromLatin1(encoded.hash),
          profile ? QVariant(profile->name) : QVariant(), profile ? QVariant(profile->contentHash) : QVariant(),
          profile ? QVariant(profile->verdict) : QVariant() },
        error);
    return !*error && inserted.next() ? inserted.value(0).toLongLong() : 0;
}

// The summary of a term with the verdict the applied profile gave it.
TermSummary withVerdict(TermSummary summary, const std::optional<AppliedProfile> &profile)
{
    if (!profile)
        return summary;
    for (const TermSummary &judged : profile->terms) {
        if (judged.name == summary.name) {
            summary.verdict = judged.verdict;
            summary.worstMarginDb = judged.worstMarginDb;
        }
    }
    return summary;
}

void insertTerms(StoreDatabase &store, qint64 id, const Reading &reading,
                 const EncodedReading &encoded, const std::optional<AppliedProfile> &profile,
                 StoreError *error)
{
    for (int i = 0; i < reading.terms.size() && !*error; ++i) {
        const ReadingTerm &term = reading.terms.at(i);
        store.run(QStringLiteral("INSERT INTO terms (reading_id, catalogue_index, name, term_values)"
                                 " VALUES (?, ?, ?, ?)"),
                  { id, term.catalogueIndex, text(term.name), encoded.terms.at(i) }, error);
        const TermSummary summary = withVerdict(encoded.summaries.at(i), profile);
        store.run(QStringLiteral("INSERT INTO term_summaries (reading_id, catalogue_index, name,"
                                 " min_db, max_db, mean_db, bands, change_db, change_at_hz,"
                                 " verdict, worst_margin_db) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  { id, term.catalogueIndex, text(term.name), number(summary.whole.minDb),
                    number(summary.whole.maxDb), number(summary.whole.meanDb),
                    TermSummaries::bandsToBlob(summary.bands), number(summary.changeDb),
                    number(summary.changeAtHz),
                    summary.verdict.isEmpty() ? QVariant() : QVariant(summary.verdict),
                    number(summary.worstMarginDb) },
                  error);
    }
}

} // namespace

EncodedReading encode(const Reading &reading)
{
    EncodedReading encoded;
    encoded.frequencies = TermBlob::fromDoubles(reading.frequenciesHz);
    for (const ReadingTerm &term : reading.terms) {
        encoded.terms.append(TermBlob::fromComplex(term.values));
        encoded.summaries.append(TermSummaries::summarize(term.catalogueIndex, term.name,
                                                          term.values, reading.frequenciesHz));
    }
    encoded.hash = contentHash(reading, encoded);
    encoded.completedMs = HistoryTime::toStored(reading.completedAt);
    return encoded;
}

qint64 insert(StoreDatabase &store, qint64 instrument, const Reading &reading,
              const EncodedReading &encoded, const RecordContext &context,
              const std::optional<AppliedProfile> &profile, StoreError *error)
{
    const qint64 id = insertReading(store, instrument, reading, encoded, context, profile, error);
    if (!*error)
        store.run(QStringLiteral("INSERT INTO sweeps (reading_id, frequencies) VALUES (?, ?)"),
                  { id, encoded.frequencies }, error);
    if (!*error)
        insertTerms(store, id, reading, encoded, profile, error);
    return *error ? 0 : id;
}

QVector<TermSeries> termSeries(StoreDatabase &store, qint64 readingId, StoreError *error)
{
    QSqlQuery sweep = store.run(QStringLiteral("SELECT frequencies FROM sweeps WHERE reading_id = ?"),
                                { readingId }, error, StoreError::Kind::Unreachable);
    if (*error || !sweep.next())
        return {};
    const QVector<double> frequencies
        = TermBlob::toDoubles(sweep.value(0).toByteArray()).value_or(QVector<double>());
    QSqlQuery terms = store.run(QStringLiteral("SELECT name, term_values FROM terms"
                                               " WHERE reading_id = ? ORDER BY catalogue_index"),
                                { readingId }, error, StoreError::Kind::Unreachable);
    QVector<TermSeries> series;
    while (!*error && terms.next()) {
        const auto values = TermBlob::toComplex(terms.value(1).toByteArray());
        if (!values || values->size() != frequencies.size()) {
            *error = { StoreError::Kind::Damaged,
                       store.describe(QStringLiteral("reading %1 has a term whose values do not "
                                                     "fit its sweep").arg(readingId)) };
            return {};
        }
        series.append({ terms.value(0).toString(), frequencies, *values });
    }
    return series;
}

QVariant number(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant();
}

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

double numberFrom(const QVariant &value)
{
    return value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
}

QString informationToJson(const QVector<InformationValue> &information)
{
    QJsonArray rows;
    for (const InformationValue &row : information)
        rows.append(QJsonObject { { "name", row.name }, { "value", row.value } });
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QVector<InformationValue> informationFromJson(const QString &json)
{
    QVector<InformationValue> information;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array())
        information.append({ row[QLatin1String("name")].toString(), row[QLatin1String("value")].toString() });
    return information;
}

QString leftOutToJson(const QVector<LeftOutTerm> &leftOut)
{
    QJsonArray rows;
    for (const LeftOutTerm &term : leftOut)
        rows.append(QJsonObject { { "name", term.name },
                                  { "value_number", term.valueNumber },
                                  { "value", term.value } });
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QVector<LeftOutTerm> leftOutFromJson(const QString &json)
{
    QVector<LeftOutTerm> leftOut;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array())
        leftOut.append({ row[QLatin1String("name")].toString(),
                         row[QLatin1String("value_number")].toInt(),
                         row[QLatin1String("value")].toString() });
    return leftOut;
}

} // namespace StoredValues
