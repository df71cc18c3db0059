// SPDX-License-Identifier: GPL-3.0-or-later
// The reply parsers: a list of numbers is taken whole or not at all, each number is the one
// its field spells, and the magnitude belongs to its complex value.

#include "core/terms/replyparsing.h"
#include "core/terms/termdata.h"
#include "fuzzcheck.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = silenceQtMessages();
    Q_UNUSED(quiet)
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList fields = reply.split(QLatin1Char(','));

    // Whether every field is a number, and which one, by the plain reading of each field.
    bool allNumbers = true;
    QVector<double> numbers;
    for (const QString &field : fields) {
        bool ok = false;
        const double value = field.toDouble(&ok);
        if (!ok) {
            allNumbers = false;
            break;
        }
        numbers.append(value);
    }

    QVector<double> seen;
    const int failed
        = ReplyParsing::forEachNumber(reply, [&](double value) { seen.append(value); });
    FUZZ_CHECK((failed < 0) == allNumbers);
    FUZZ_CHECK(failed < 0 ? seen.size() == fields.size() : seen.size() == failed);
    for (int i = 0; i < seen.size(); ++i)
        FUZZ_CHECK(sameNumber(seen.at(i), fields.at(i).toDouble()));
    FUZZ_CHECK(ReplyParsing::fieldCount(reply) == fields.size());

    TermData frequencies;
    frequencies.frequenciesMHz = { 1, 2, 3 }; // an earlier reading must never show through
    const bool frequenciesOk = frequencies.parseValues(reply, ValueKind::Frequencies);
    FUZZ_CHECK(frequenciesOk == (allNumbers && fields.size() >= 2));
    if (frequenciesOk) {
        FUZZ_CHECK(frequencies.frequenciesMHz.size() == numbers.size());
        for (int i = 0; i < numbers.size(); ++i)
            FUZZ_CHECK(sameNumber(frequencies.frequenciesMHz.at(i), numbers.at(i) / 1e6));
    } else {
        FUZZ_CHECK(frequencies.frequenciesMHz.isEmpty());
    }

    TermData values;
    values.valuesDb = { 1 };
    values.complexValues = { QPointF(1, 1) };
    const bool valuesOk = values.parseValues(reply, ValueKind::ComplexPairs);
    FUZZ_CHECK(valuesOk == (allNumbers && fields.size() >= 2));
    FUZZ_CHECK(values.valuesDb.size() == values.complexValues.size());
    if (valuesOk) {
        FUZZ_CHECK(values.complexValues.size() == numbers.size() / 2);
        for (int i = 0; i < values.complexValues.size(); ++i) {
            const QPointF value = values.complexValues.at(i);
            FUZZ_CHECK(sameNumber(value.x(), numbers.at(2 * i)));
            FUZZ_CHECK(sameNumber(value.y(), numbers.at(2 * i + 1)));
            FUZZ_CHECK(sameNumber(values.valuesDb.at(i), magnitudeDb(value.x(), value.y())));
        }
    } else {
        FUZZ_CHECK(values.complexValues.isEmpty());
    }

    TermData sweep;
    bool startOk = false;
    const double start = reply.toDouble(&startOk);
    FUZZ_CHECK(sweep.parseStartFrequency(reply) == startOk);
    if (startOk)
        FUZZ_CHECK(sameNumber(sweep.startMHz, start / 1e6));
    FUZZ_CHECK(sweep.parseStopFrequency(reply) == startOk);
    if (startOk)
        FUZZ_CHECK(sweep.stopMHz == 0 || sameNumber(sweep.stopMHz, start / 1e6));
    return 0;
}
