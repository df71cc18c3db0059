// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simconfig.h"

#include <QByteArray>
#include <QList>

// The ways the simulator spoils a reply on purpose, so that clients can be tested against
// the analyzer's less tidy habits.
namespace Faults {

// The reply with the field in the middle of its comma-separated list replaced by "ERR".
QByteArray withBadField(const QByteArray &reply);

// The pieces in which a reply goes out: at most chunkBytes each (whole when 0), and with the
// zero-byte fault a zero byte and junk after the first piece, the rest of the reply in later
// pieces.
QList<QByteArray> chunks(const QByteArray &reply, const SimConfig &config);

} // namespace Faults
