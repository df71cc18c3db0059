// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/reading.h"

#include "core/terms/replyparsing.h"

#include <QStringList>

// Looks up and condenses parts of a reading for display, leaving the reading itself unchanged.
QString Reading::informationValue(const QString &name) const
{
    // The first row wins if a name occurs twice.
    for (const InformationValue &row : information) {
        if (row.name == name)
            return row.value;
    }
    return QString();
}

ReadingDescription describe(const Reading &reading)
{
    const InstrumentIdentity &identity = reading.identity;
    QStringList fields;
    for (const QString &field : { identity.maker, identity.model, identity.serial,
                                  identity.software }) {
        // Skipping empty fields avoids doubled separators: "A", "" and "7" become "A, 7".
        if (!field.isEmpty())
            fields.append(field);
    }
    return { fields.join(QLatin1String(", ")),
             ReplyParsing::withoutLineEnd(reading.calibrationReply).trimmed() };
}
