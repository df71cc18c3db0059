// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/instrumentsession.h"
#include "core/health/termseries.h"
#include "core/terms/reading.h"

#include <QString>
#include <QVector>

#include <optional>

// `check --reference` taken from the history: "last" (the instrument's latest stored reading
// other than the one checked), "last-pass" (the latest such that passed its profile), an
// integer (that reading) or a DATE (the instrument's latest reading at or before it).
// Excluded readings are never "last", "last-pass" or a DATE's reading.
namespace StoredReference {

// True when `text` names a reference in the store rather than a CSV file.
bool isStored(const QString &text);

struct Found
{
    QVector<TermSeries> terms;
    QString name; // "reading 41 of 2026-03-01T08:00:00Z"
    Failure failure;
};

// The reference for `reading`, which the store may hold already as `checkedId` (0: it does
// not).
Found find(const QString &text, const QString &storeArgument, const Reading &reading,
           qint64 checkedId);

} // namespace StoredReference
