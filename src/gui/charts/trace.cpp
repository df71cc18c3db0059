// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/trace.h"

#include <algorithm>
#include <cmath>

// Converts values to plot positions and back, and uses that to thin out a curve for drawing and to
// find the point under the pointer. The Trace constructor settles once whether x ascends; drawing
// and picking then narrow the points by binary search, or go through all of them when x is out of
// order. Both leave out points with a non-finite coordinate. The conversions divide by the ranges
// and the plot width, so the mapping must be valid before they are called.
bool PlotMapping::isValid() const
{
    return plotArea.width() > 0 && plotArea.height() > 0 && xMax > xMin && yMax > yMin;
}

QPointF PlotMapping::toPosition(double x, double y) const
{
    return QPointF(plotArea.left() + (x - xMin) / (xMax - xMin) * plotArea.width(),
                   plotArea.top() + (yMax - y) / (yMax - yMin) * plotArea.height());
}

double PlotMapping::xAt(double positionX) const
{
    return xMin + (positionX - plotArea.left()) / plotArea.width() * (xMax - xMin);
}

Trace::Trace(const QVector<double> &x, const QVector<double> &y)
{
    if (x.size() != y.size())
        return;
    xs = x;
    ys = y;
    // Stops at the first x that is not finite or falls below its predecessor. Equal neighbours
    // still count as ascending.
    for (int i = 0; i < xs.size() && ascending; ++i) {
        // A missing x has no place in the order.
        ascending = std::isfinite(xs.at(i)) && (i == 0 || xs.at(i - 1) <= xs.at(i));
    }
}

bool Trace::plottable(int index) const
{
    return std::isfinite(xs.at(index)) && std::isfinite(ys.at(index));
}

int Trace::firstAtOrAbove(double x) const
{
    return int(std::lower_bound(xs.cbegin(), xs.cend(), x) - xs.cbegin());
}

int Trace::firstAbove(double x) const
{
    return int(std::upper_bound(xs.cbegin(), xs.cend(), x) - xs.cbegin());
}

std::optional<std::pair<double, double>> Trace::xExtent() const
{
    std::optional<std::pair<double, double>> extent;
    for (double x : xs) {
        if (!std::isfinite(x))
            continue;
        if (!extent)
            extent = std::make_pair(x, x);
        extent->first = std::min(extent->first, x);
        extent->second = std::max(extent->second, x);
    }
    return extent;
}

QVector<QPointF> Trace::drawnPoints(double xMin, double xMax, int columns, int wholeLimit) const
{
    QVector<QPointF> points;
    if (!isLarge(wholeLimit) || !ascending) {
        points.reserve(size());
        for (int i = 0; i < size(); ++i) {
            if (plottable(i))
                points.append(point(i));
        }
        return points;
    }
    if (columns < 1 || !(xMax > xMin))
        return points;

    const int first = firstAtOrAbove(xMin);
    const int end = firstAbove(xMax);
    // Two points for each column and one neighbour beyond each edge.
    points.reserve(2 * columns + 2);

    int before = first - 1;
    while (before >= 0 && !plottable(before))
        --before;
    if (before >= 0)
        points.append(point(before));

    const double columnWidth = (xMax - xMin) / columns;
    int column = -1;
    int lowest = -1;
    int highest = -1;
    const auto flush = [&] {
        if (lowest < 0)
            return;
        // In their own order, so the line runs through the column as the data does.
        const int earlier = std::min(lowest, highest);
        const int later = std::max(lowest, highest);
        points.append(point(earlier));
        if (later != earlier)
            points.append(point(later));
    };
    for (int i = first; i < end; ++i) {
        if (!std::isfinite(ys.at(i)))
            continue;
        // An x equal to xMax would fall one column too far. With a range of 0 to 100 and 50
        // columns, x = 100 gives 50 and is held to 49.
        const int at = std::min(columns - 1, int((xs.at(i) - xMin) / columnWidth));
        // Ascending x visits the columns in order, so a new column number means the previous one
        // is complete and can be written out.
        if (at != column) {
            flush();
            column = at;
            lowest = highest = i;
            continue;
        }
        if (ys.at(i) < ys.at(lowest))
            lowest = i;
        if (ys.at(i) > ys.at(highest))
            highest = i;
    }
    // The last column has no successor to write it out.
    flush();

    int after = end;
    while (after < size() && !plottable(after))
        ++after;
    if (after < size())
        points.append(point(after));
    return points;
}

int Trace::nearestPoint(const PlotMapping &mapping, const QPointF &pointer, double radius) const
{
    if (!mapping.isValid() || radius < 0)
        return -1;
    int first = 0;
    int end = size();
    if (ascending) {
        // Only points within the radius in x can be within it on screen, so the rest need no
        // distance check.
        first = firstAtOrAbove(mapping.xAt(pointer.x() - radius));
        end = firstAbove(mapping.xAt(pointer.x() + radius));
    }
    int nearest = -1;
    double nearestSquared = radius * radius;
    for (int i = first; i < end; ++i) {
        if (!plottable(i))
            continue;
        const QPointF offset = mapping.toPosition(xs.at(i), ys.at(i)) - pointer;
        const double squared = QPointF::dotProduct(offset, offset);
        // A point exactly on the radius still counts; between equally near points the earlier
        // index wins.
        if (squared <= nearestSquared && (nearest < 0 || squared < nearestSquared)) {
            nearest = i;
            nearestSquared = squared;
        }
    }
    return nearest;
}
