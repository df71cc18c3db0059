// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <optional>

// How a chart shows an error term's complex values. The first seven plot a number against
// frequency; polar and Smith plot the complex value itself.
enum class TraceFormat {
    LogMagnitude,
    LinearMagnitude,
    Phase,
    UnwrappedPhase,
    GroupDelay,
    Real,
    Imaginary,
    Polar,
    Smith,
};

namespace TraceFormats {

// Every format, in the order a menu lists them.
const QVector<TraceFormat> &all();

// The name a user reads in a menu and a screen reader says ("Smith chart").
QString name(TraceFormat format);
// A stable word for the settings file, and back; an unknown word gives nothing.
QString key(TraceFormat format);
std::optional<TraceFormat> fromKey(const QString &key);

// The title of the axis that carries the value, with its unit ("Phase (deg)").
QString valueAxisTitle(TraceFormat format);
// The unit of a value in this format, as a readout writes it after the number.
QString unit(TraceFormat format);

// Polar and Smith: the complex plane, with the real part across and the imaginary part up.
bool isComplexPlane(TraceFormat format);
// Limits are given in dB of magnitude; these formats can draw them (as lines or circles).
bool drawsMagnitudeLimits(TraceFormat format);

} // namespace TraceFormats
