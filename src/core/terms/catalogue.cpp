// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/catalogue.h"

#include "core/link/scpi.h"

namespace {

// Builds the table of error terms on the first call and hands out the same list by reference
// afterwards. Each row joins a parameter such as "ED,1,1" to the query prefix, giving
// "SENS1:CORR:COEF:DATA? ED,1,1".
CatalogueEntry entry(const char *parameter, const char *name)
{
    return { Scpi::termData(QLatin1String(parameter)), QLatin1String(name) };
}

} // namespace

const Catalogue &errorTermCatalogue()
{
    // Row order is part of the interface: CatalogueIndex addresses rows by number, so moving
    // "Source Match Port 1" away from position 2 would make a one-port reading query another term.
    static const Catalogue catalogue {
        entry("ED,1,1", "Directivity Port 1"),
        entry("ED,2,2", "Directivity Port 2"),
        entry("ES,1,1", "Source Match Port 1"),
        entry("ES,2,2", "Source Match Port 2"),
        entry("EL,2,1", "Load Match Port 1"),
        entry("EL,1,2", "Load Match Port 2"),
        entry("ER,1,1", "Reflection Tracking Port 1"),
        entry("ER,2,2", "Reflection Tracking Port 2"),
        entry("ET,2,1", "Forward Transmission Tracking"),
        entry("ET,1,2", "Reverse Transmission Tracking"),
        entry("EX,2,1", "Forward Isolation"),
        entry("EX,1,2", "Reverse Isolation"),
    };
    return catalogue;
}
