// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class TermData;

// What a screen reader says of an error term's chart besides its name: how many points it
// plots, over which frequencies, between which values.
QString termChartDescription(const TermData &data);
