// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/termdescription.h"

#include "core/terms/termdata.h"

#include <QCoreApplication>

namespace {

// Builds one sentence about a term's chart in a fixed order: the consistency check, the point
// count with the sweep's ends, then the value range; numbers keep up to six significant digits, so
// 1234.5678 reads 1234.57.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QString termChartDescription(const TermData &data)
{
    const int points = data.frequenciesMHz.size();
    if (!data.isConsistent())
        return QCoreApplication::translate("ErrorTerm",
                                           "Magnitude in dB against frequency: no data");
    const QString count = points == 1
        ? QCoreApplication::translate("ErrorTerm", "1 point")
        : QCoreApplication::translate("ErrorTerm", "%1 points").arg(points);
    QString text
        = QCoreApplication::translate("ErrorTerm",
                                      "Magnitude in dB against frequency: %1 from %2 to %3 MHz")
              .arg(count, number(data.frequenciesMHz.first()), number(data.frequenciesMHz.last()));
    // The range is empty when no value is finite, and the sentence then ends after the
    // frequencies.
    if (const auto values = data.finiteValueRange())
        text += QCoreApplication::translate("ErrorTerm", ", values from %1 to %2 dB")
                    .arg(number(values->first), number(values->second));
    return text;
}
