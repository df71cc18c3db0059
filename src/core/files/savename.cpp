// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/savename.h"

#include <QRegularExpression>
#include <QStringList>

namespace SaveName {

// Joins a fixed prefix, the serial number and the reading time with underscores and puts the
// suffix after a dot. Each run of unsafe characters becomes one hyphen, so the serial "21 /5"
// turns into "21-5".
QString proposed(const QString &serial, const QDateTime &readingTime, const QString &suffix)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\s\\x00-\\x1f]+"));
    QStringList parts { QStringLiteral("ErrorTerms") };
    const QString safeSerial = QString(serial).replace(unsafe, QStringLiteral("-"));
    if (!safeSerial.isEmpty())
        parts.append(safeSerial);
    parts.append(readingTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    return parts.join(QLatin1Char('_')) + QLatin1Char('.') + suffix;
}

} // namespace SaveName
