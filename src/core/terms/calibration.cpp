// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/calibration.h"

#include "core/terms/catalogue.h"
#include "core/terms/replyparsing.h"

#include <QStringList>

namespace Calibration {

// Turns the calibration-information reply into a state, and the state into the catalogue positions
// worth querying. isOff() has to be asked before termsToRead(), which would return all twelve
// positions for an empty or "CAL OFF" state.
const QString OffState = QStringLiteral("CAL OFF");

QString stateFromReply(const QString &reply)
{
    const QStringList fields = ReplyParsing::withoutLineEnd(reply).split(QLatin1Char(','));
    if (fields.size() == 1 && fields.first() == OffState)
        return OffState;
    // A single field other than "CAL OFF" gives an empty state, which isOff() counts as off.
    return fields.size() > 1 ? fields.at(1) : QString();
}

bool isOff(const QString &state)
{
    return state.isEmpty() || state.contains(OffState);
}

QVector<int> termsToRead(const QString &state)
{
    using namespace CatalogueIndex;
    // Matching is by substring: "F2" contains neither marker and falls through to all twelve.
    if (state.contains(QLatin1String("F1")))
        return { DirectivityPort1, SourceMatchPort1, ReflectionTrackingPort1 };
    if (state.contains(QLatin1String("OP")))
        return { DirectivityPort1, SourceMatchPort1, ReflectionTrackingPort1,
                 ForwardTransmissionTracking };
    QVector<int> all;
    for (int index = 0; index < Count; ++index)
        all.append(index);
    return all;
}

} // namespace Calibration
