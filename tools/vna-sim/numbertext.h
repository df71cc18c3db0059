// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Appends the shortest text that reads back as exactly the same double in the C locale; whole
// values up to 1e15 appear as plain integers, the way the analyzer prints hertz.
void appendNumber(QByteArray &out, double value);

QByteArray numberText(double value);
