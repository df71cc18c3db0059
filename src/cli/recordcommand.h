// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

// `error-terms record`: reads one or more instruments side by side, one session each, and
// stores each reading in the history, for a cron job or a timer.
namespace RecordCommand {

extern const char HelpText[];

// `arguments` start with the command's name. Returns the exit status: 0 when every
// instrument was read and stored, else the code of the first one (in the order given) that
// failed.
int run(const QStringList &arguments, QTextStream &out, QTextStream &errors);

} // namespace RecordCommand
