// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One error term of the two-port model: the SCPI query that reads it and its display name.
using CatalogueEntry = QPair<QString, QString>;
using Catalogue = QList<CatalogueEntry>;

// The twelve error terms in their fixed order. The load-match rows use the receiver-first
// port order of the transmission terms, unlike directivity, source match and tracking.
const Catalogue &errorTermCatalogue();

// Positions in the catalogue of the terms that every calibration kind provides.
namespace CatalogueIndex {
enum {
    DirectivityPort1 = 0,
    SourceMatchPort1 = 2,
    ReflectionTrackingPort1 = 6,
    ForwardTransmissionTracking = 8,
    Count = 12
};
} // namespace CatalogueIndex
