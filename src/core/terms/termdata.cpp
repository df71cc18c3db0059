// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/termdata.h"

#include "core/terms/replyparsing.h"

#include <QDebug>

#include <cmath>

namespace {

// Parses sweep limits, frequency lists and complex term values from instrument replies, and
// derives decibel values and plot points from them. Frequencies and term values are cleared and
// filled independently, so a parsed sweep can be copied and each copy given another term's values.
// The two halves belong together by index, which holds only while isConsistent() is true.
constexpr double HzPerMHz = 1e6;
// Stop frequencies at or below this are not a sweep the instrument can make.
constexpr double LowestStopHz = 200000;

std::optional<double> singleNumber(const QString &reply)
{
    // The conversion ignores surrounding white space, so the reply's line feed need not be removed
    // first.
    bool ok = false;
    const double value = reply.toDouble(&ok);
    if (!ok) {
        qDebug() << "Frequency Error!!!";
        return std::nullopt;
    }
    return value;
}

} // namespace

// 3 and 4 have magnitude 5, about 13.98 dB; 0 and 0 give minus infinity, which the plotting
// methods below skip.
double magnitudeDb(double real, double imaginary)
{
    return 20 * std::log10(std::sqrt(real * real + imaginary * imaginary));
}

bool TermData::parseStartFrequency(const QString &reply)
{
    const auto hertz = singleNumber(reply);
    // After a failed conversion the previous start frequency stays in place.
    if (hertz)
        startMHz = *hertz / HzPerMHz;
    return hertz.has_value();
}

bool TermData::parseStopFrequency(const QString &reply)
{
    const auto hertz = singleNumber(reply);
    // 200000 Hz is stored as 0 yet still counts as parsed; 300000 Hz becomes 0.3 MHz.
    if (hertz)
        stopMHz = *hertz <= LowestStopHz ? 0 : *hertz / HzPerMHz;
    return hertz.has_value();
}

bool TermData::parseValues(const QString &reply, ValueKind kind)
{
    return parseList(reply, kind);
}

bool TermData::parseValues(const QByteArray &reply, ValueKind kind)
{
    return parseList(reply, kind);
}

template<typename Reply> bool TermData::parseList(const Reply &reply, ValueKind kind)
{
    const int fields = ReplyParsing::fieldCount(reply);
    // Clearing comes before the field count check, so a reply that is too short leaves no values
    // of an earlier one behind. The other kind's lists are untouched.
    clearValues(kind);
    if (fields < 2) {
        qDebug() << "No calibration: Please calibrate your VNA.";
        return false;
    }

    int failedField = -1;
    if (kind == ValueKind::Frequencies) {
        frequenciesMHz.reserve(fields);
        frequenciesHz.reserve(fields);
        failedField = ReplyParsing::forEachNumber(reply, [this](double hertz) {
            frequenciesHz.append(hertz);
            frequenciesMHz.append(hertz / HzPerMHz);
        });
    } else {
        valuesDb.reserve(fields / 2);
        complexValues.reserve(fields / 2);
        // A real part without its imaginary part at the end of the reply is dropped.
        std::optional<double> real;
        // The first number of a pair waits in `real` until the second arrives. For "1,0,0,0.1"
        // this stores (1, 0) at 0 dB and (0, 0.1) at -20 dB.
        failedField = ReplyParsing::forEachNumber(reply, [&](double value) {
            if (!real) {
                real = value;
                return;
            }
            complexValues.append(QPointF(*real, value));
            valuesDb.append(magnitudeDb(*real, value));
            real.reset();
        });
    }
    if (failedField < 0)
        return true;

    qDebug() << "Error: Something is wrong!"
             << "field" << failedField << "is not a number";
    // Fields before the bad one are already appended by now; removing them keeps a failed parse
    // from leaving a partial list.
    clearValues(kind);
    return false;
}

void TermData::clearValues(ValueKind kind)
{
    if (kind == ValueKind::Frequencies) {
        frequenciesMHz.clear();
        frequenciesHz.clear();
    } else {
        valuesDb.clear();
        complexValues.clear();
    }
}

bool TermData::isConsistent() const
{
    // Only the sizes are compared, and an empty sweep is never consistent.
    return !frequenciesMHz.isEmpty() && frequenciesMHz.size() == valuesDb.size();
}

QVector<QPointF> TermData::magnitudePoints() const
{
    QVector<QPointF> points;
    if (!isConsistent())
        return points;
    points.reserve(valuesDb.size());
    for (int i = 0; i < valuesDb.size(); ++i) {
        // A value of zero has no finite decibel level to plot. Dropping it can make the result
        // shorter than the sweep, so a point's index need not be its frequency's index.
        if (std::isfinite(valuesDb.at(i)))
            points.append(QPointF(frequenciesMHz.at(i), valuesDb.at(i)));
    }
    return points;
}

std::optional<std::pair<double, double>> TermData::finiteValueRange() const
{
    std::optional<std::pair<double, double>> range;
    for (double value : valuesDb) {
        if (!std::isfinite(value))
            continue;
        // The first finite value starts both ends of the range, so -20, minus infinity and 0 give
        // (-20, 0); with no finite value the result stays empty.
        if (!range)
            range = std::make_pair(value, value);
        range->first = std::min(range->first, value);
        range->second = std::max(range->second, value);
    }
    return range;
}
