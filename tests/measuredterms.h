// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/csvreader.h"
#include "core/health/termcheck.h"

#include <QtGlobal>

#include <cmath>
#include <complex>

// The measured terms of tests/data and the faults injected into them, shared by the jump
// rule's test and the program that measures its detection table.
namespace MeasuredTerms {

inline constexpr double Pi = 3.14159265358979323846;

inline QVector<TermSeries> readFixture(const char *name)
{
    const CsvReadResult read = CsvReader::read(QStringLiteral(TESTDATA_DIR "/") + name);
    if (!read.ok)
        qFatal("%s", qPrintable(read.error));
    QVector<TermSeries> terms;
    for (const CsvTerm &term : read.terms)
        terms.append(TermSeries::fromTermData(term.name, term.data));
    return terms;
}

inline const QVector<TermSeries> &measured()
{
    static const QVector<TermSeries> terms = readFixture("skrf-one-port-calibration.csv")
        + readFixture("skrf-one-port-measurements.csv");
    return terms;
}

inline TermSeries measuredTerm(const QString &name)
{
    for (const TermSeries &term : measured()) {
        if (term.name == name)
            return term;
    }
    qFatal("no term %s", qPrintable(name));
}

// `factor` times the points, real and imaginary parts interpolated linearly, as an instrument
// interpolates a calibration onto a finer sweep.
inline TermSeries resampled(const TermSeries &term, int factor)
{
    TermSeries fine;
    fine.name = term.name;
    const int last = term.values.size() - 1;
    for (int i = 0; i < last * factor + 1; ++i) {
        const int j = std::min(i / factor, last - 1);
        const double t = double(i - j * factor) / factor;
        const double a = term.frequenciesHz.at(j);
        fine.frequenciesHz.append(a + t * (term.frequenciesHz.at(j + 1) - a));
        fine.values.append(term.values.at(j) + t * (term.values.at(j + 1) - term.values.at(j)));
    }
    return fine;
}

enum Fault { Scale, Rotate, Spike };

inline TermSeries injected(TermSeries term, Fault fault, double size, int at)
{
    if (fault == Spike) {
        term.values[at] *= size;
        return term;
    }
    const std::complex<double> change
        = fault == Scale ? std::complex<double>(size, 0) : std::polar(1.0, size * Pi / 180);
    for (int i = at; i < term.values.size(); ++i)
        term.values[i] *= change;
    return term;
}

inline QVector<double> jumpsAtHz(const TermSeries &term)
{
    QVector<double> found;
    for (const int point : TermCheck::findJumps(term, JumpRule()).points)
        found.append(term.frequenciesHz.at(point));
    return found;
}

// The one anomaly of the clean data: a one-point spike of about 7.5 dB in the reflection
// tracking at 522.5 GHz, which the raw measurements do not show.
inline bool nearTheKnownSpike(double frequencyHz)
{
    return std::abs(frequencyHz - 522.5e9) <= 1.25e9;
}

} // namespace MeasuredTerms
