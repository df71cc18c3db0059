// SPDX-License-Identifier: GPL-3.0-or-later
#include "termmodel.h"

#include "numbertext.h"

#include <cmath>

namespace TermModel {

namespace {

constexpr double pi = 3.14159265358979323846;

// Where the magnitude trends have done half their change; keeps every term within its range
// for any frequency, however far the sweep is set.
constexpr double rollOffHz = 10e9;

// How one term's magnitude (dB) and phase evolve with frequency.
struct TermShape
{
    const char *argument;
    double baseDb;
    double trendDb;
    double rippleDb;
    double ripplePeriodHz;
    double rippleOffset;
    double noiseDb;
    double delaySeconds;
    double phaseOffset;
};

// Ranges: directivity -45..-33 dB, source and load match -29.5..-17 dB, tracking from about
// -0.4 dB falling towards -6.8 dB, isolation -106..-85 dB.
constexpr TermShape shapes[termCount] = {
    { "ED,1,1", -42.0, 6.0, 3.0, 0.9e9, 0.4, 0.0, 0.30e-9, 0.2 },
    { "ED,2,2", -41.5, 5.5, 3.0, 1.1e9, 1.3, 0.0, 0.32e-9, 0.9 },
    { "ES,1,1", -27.0, 7.0, 2.5, 1.6e9, 2.1, 0.0, 0.55e-9, 1.7 },
    { "ES,2,2", -26.5, 6.5, 2.5, 1.8e9, 0.7, 0.0, 0.58e-9, 2.6 },
    { "EL,2,1", -25.5, 6.0, 2.0, 2.1e9, 1.9, 0.0, 0.85e-9, -0.6 },
    { "EL,1,2", -25.0, 6.0, 2.0, 2.3e9, 2.8, 0.0, 0.88e-9, -1.4 },
    { "ER,1,1", -0.35, -5.0, 0.05, 3.0e9, 0.0, 0.0, 1.20e-9, 0.5 },
    { "ER,2,2", -0.40, -5.2, 0.05, 3.3e9, 1.0, 0.0, 1.25e-9, -0.3 },
    { "ET,2,1", -0.50, -6.0, 0.08, 2.7e9, 0.5, 0.0, 2.50e-9, 1.1 },
    { "ET,1,2", -0.55, -6.2, 0.08, 2.9e9, 1.5, 0.0, 2.52e-9, 1.2 },
    { "EX,2,1", -100.0, 8.0, 0.0, 1.0e9, 0.0, 6.0, 0.70e-9, 0.0 },
    { "EX,1,2", -99.0, 8.0, 0.0, 1.0e9, 0.0, 6.0, 0.72e-9, 0.0 },
};

quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Pseudo-noise in [-1, 1) that depends only on the term, the point and what it is used for.
double noise(int term, int pointIndex, int use)
{
    const quint64 key = (quint64(term) << 40) ^ (quint64(use) << 32) ^ quint32(pointIndex);
    return double(mix(key) >> 11) * 0x1.0p-52 - 1.0;
}

} // namespace

int termIndex(const QString &argument)
{
    for (int term = 0; term < termCount; ++term) {
        if (argument == QLatin1String(shapes[term].argument))
            return term;
    }
    return -1;
}

std::complex<double> termValue(int term, double frequencyHz, int pointIndex)
{
    const TermShape &shape = shapes[term];
    const double trend = frequencyHz / (frequencyHz + rollOffHz);
    double db = shape.baseDb + shape.trendDb * trend
        + shape.rippleDb
            * std::sin(2 * pi * frequencyHz / shape.ripplePeriodHz + shape.rippleOffset);
    double phase = shape.phaseOffset - 2 * pi * frequencyHz * shape.delaySeconds;
    if (shape.noiseDb > 0) {
        db += shape.noiseDb * noise(term, pointIndex, 0);
        phase += pi * noise(term, pointIndex, 1);
    }
    return std::polar(std::pow(10.0, db / 20), phase);
}

QByteArray termReply(int term, const QVector<double> &frequenciesHz, double gain)
{
    QByteArray reply;
    // Two numbers of up to about 24 characters and their commas per point.
    reply.reserve(frequenciesHz.size() * 50 + 1);
    for (int i = 0; i < frequenciesHz.size(); ++i) {
        const std::complex<double> value = gain * termValue(term, frequenciesHz[i], i);
        if (i > 0)
            reply.append(',');
        appendNumber(reply, value.real());
        reply.append(',');
        appendNumber(reply, value.imag());
    }
    reply.append('\n');
    return reply;
}

} // namespace TermModel
