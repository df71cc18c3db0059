// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPair>

// The vertical range of an error-term chart for values from `min` to `max` dB: rounded out to
// multiples of 5 dB for spans over 40 dB, of 0.5 dB otherwise. Values that all fall on one step
// get one step of room on either side.
QPair<double, double> yAxisRange(double min, double max);
