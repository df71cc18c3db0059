// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simconfig.h"

class QCommandLineParser;
class QString;

// The simulator's command line: one option for each field of SimConfig.
namespace SimOptions {

// Adds the options, with SimConfig's defaults shown in the help text.
void addTo(QCommandLineParser &parser);

// Fills the config from a parsed command line; false, with a message for the user, when a
// value is not a number or out of range.
bool read(const QCommandLineParser &parser, SimConfig *config, QString *error);

} // namespace SimOptions
