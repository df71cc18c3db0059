// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <complex>

// The simulated calibration's twelve error terms: smooth, plausible and fully deterministic,
// so that the same sweep always gives the same bytes.
namespace TermModel {

constexpr int termCount = 12;

// The term that a data query's argument names ("ED,1,1", "EL,2,1", ...), or -1.
int termIndex(const QString &argument);

// The value of a term at one sweep point; the point's index seeds the isolation's noise floor.
std::complex<double> termValue(int term, double frequencyHz, int pointIndex);

// "re,im,re,im,...\n": the term's value at every frequency, times `gain`.
QByteArray termReply(int term, const QVector<double> &frequenciesHz, double gain = 1);

} // namespace TermModel
