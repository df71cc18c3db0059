// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/views/termview.h"

#include <QString>

// What the program remembers of how the charts look, per kind of term: the two directivity
// charts are read alike, and so are the two source-match charts.
namespace ViewMemory {

// The kind of an error term from its display name: "Source Match Port 2" is "Source Match",
// "Reverse Transmission Tracking" is "Transmission Tracking".
QString termKind(const QString &termName);

// The settings last chosen for charts of this kind, or the default (log magnitude).
ViewSettings load(const QString &kind);
void save(const QString &kind, const ViewSettings &settings);

} // namespace ViewMemory
