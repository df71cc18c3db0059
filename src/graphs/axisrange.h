#pragma once

#include <QPair>

// The vertical range of an error-term chart for values from `min` to `max` dB: rounded out to
// multiples of 5 dB for spans over 40 dB, of 0.5 dB otherwise.
QPair<double, double> yAxisRange(double min, double max);
