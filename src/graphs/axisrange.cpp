#include "graphs/axisrange.h"

#include <cmath>

QPair<double, double> yAxisRange(double min, double max)
{
    if (max - min > 40)
        return { std::floor(2 * min / 10) * 5, std::ceil(2 * max / 10) * 5 };
    return { std::floor(2 * min) * 0.5, std::ceil(2 * max) * 0.5 };
}
