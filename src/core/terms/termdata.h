// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

enum class ValueKind { Frequencies = 0, ComplexPairs = 1 };

// The numbers of one error term at full resolution: the sweep in MHz, the term's complex
// values as received and their magnitude in dB. A reply that does not parse leaves the
// values it was meant for empty, never those of an earlier reply.
class TermData
{
public:
    QVector<double> frequenciesMHz;
    QVector<double> frequenciesHz; // as received, for the files that keep hertz
    QVector<double> valuesDb;
    QVector<QPointF> complexValues; // (real, imaginary)
    double startMHz = 0;
    double stopMHz = 0;

    bool parseStartFrequency(const QString &reply);
    bool parseStopFrequency(const QString &reply);
    bool parseValues(const QString &reply, ValueKind kind);
    // The same from the reply's bytes as received, without a text copy of a long reply.
    bool parseValues(const QByteArray &reply, ValueKind kind);

    // Empties the list that a reply of this kind fills.
    void clearValues(ValueKind kind);

    // Frequencies and values belong together point by point.
    bool isConsistent() const;
    // The (MHz, dB) points of a consistent term that can be plotted: those with a finite value.
    QVector<QPointF> magnitudePoints() const;
    // Smallest and largest finite value in dB, if there is one.
    std::optional<std::pair<double, double>> finiteValueRange() const;

private:
    template<typename Reply> bool parseList(const Reply &reply, ValueKind kind);
};

// Magnitude of a complex value in dB.
double magnitudeDb(double real, double imaginary);
