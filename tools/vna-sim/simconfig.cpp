// SPDX-License-Identifier: GPL-3.0-or-later
#include "simconfig.h"

namespace {

// One table serves both directions, so a new kind needs only one new row here. Names must match
// exactly: "F1" is found, "f1" gives no value. A kind without a row gives a null string.
struct CalKindEntry
{
    CalKind kind;
    const char *name;
};

constexpr CalKindEntry calKindNames[] = {
    { CalKind::Off, "OFF" },
    { CalKind::OnePort, "F1" },
    { CalKind::OnePath, "OP" },
    { CalKind::FullTwoPort, "F2" },
};

} // namespace

QString calKindName(CalKind kind)
{
    for (const CalKindEntry &entry : calKindNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

std::optional<CalKind> calKindFromName(const QString &name)
{
    for (const CalKindEntry &entry : calKindNames) {
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}
