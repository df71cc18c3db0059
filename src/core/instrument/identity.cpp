// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/instrument/identity.h"

#include <QStringList>

// Cuts a comma-separated identity reply into four trimmed fields and turns them back into one
// readable line. Fields are taken by position: a short reply leaves the later ones empty, and
// anything after the fourth is ignored.
InstrumentIdentity InstrumentIdentity::fromReply(const QString &reply)
{
    const QStringList fields = reply.split(QLatin1Char(','));
    InstrumentIdentity identity;
    identity.maker = fields.value(0).trimmed();
    identity.model = fields.value(1).trimmed();
    identity.serial = fields.value(2).trimmed();
    identity.software = fields.value(3).trimmed();
    return identity;
}

bool InstrumentIdentity::isEmpty() const
{
    return maker.isEmpty() && model.isEmpty() && serial.isEmpty() && software.isEmpty();
}

QString InstrumentIdentity::summary() const
{
    // The trim removes the joining space when maker or model is empty.
    QString text = QStringList { maker, model }.join(QLatin1Char(' ')).trimmed();
    if (!serial.isEmpty())
        text += QStringLiteral(", serial ") + serial;
    if (!software.isEmpty())
        text += QStringLiteral(", software ") + software;
    return text;
}
