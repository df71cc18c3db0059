// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <optional>
#include <utility>

// How a chart's plot area shows values: the visible ranges across the plot rectangle, whose
// top edge stands for yMax.
struct PlotMapping
{
    QRectF plotArea;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;

    bool isValid() const;
    QPointF toPosition(double x, double y) const;
    double xAt(double positionX) const;
};

// One measured curve at full resolution, as a chart draws and probes it. The chart draws a
// reduction of a large trace (the smallest and largest value of each pixel column) that looks
// the same as the whole curve, and probes the measured points themselves, so neither costs
// more than the screen can show. Points whose x or y is not finite are never drawn or picked.
class Trace
{
public:
    // Up to this many points a trace is drawn whole, whatever its range or size on screen.
    static constexpr int WholeLimit = 4096;

    Trace() = default;
    // x and y belong together point by point; a pair of different lengths gives an empty trace.
    // Both are shared, not copied.
    Trace(const QVector<double> &x, const QVector<double> &y);

    int size() const { return xs.size(); }
    bool isEmpty() const { return xs.isEmpty(); }
    // Too many points to draw whole; drawnPoints() reduces it.
    bool isLarge(int wholeLimit = WholeLimit) const { return size() > wholeLimit; }
    QPointF point(int index) const { return QPointF(xs.at(index), ys.at(index)); }
    // x never decreases, as in a sweep; searches and reductions by x need it.
    bool isAscending() const { return ascending; }
    // Smallest and largest finite x, if there is one.
    std::optional<std::pair<double, double>> xExtent() const;

    // What to draw for the visible x range across `columns` pixel columns. A trace of up to
    // wholeLimit points, or one whose x is not ascending, gives all its plottable points.
    // Otherwise each column's plottable points are reduced to its smallest and largest value,
    // in their order, and the nearest plottable point beyond each edge is added so that the
    // line runs on to the border. Columns of one or two points keep them as they are.
    QVector<QPointF> drawnPoints(double xMin, double xMax, int columns,
                                 int wholeLimit = WholeLimit) const;

    // The plottable point nearest to `pointer` on screen among those within `radius` pixels of
    // it, or -1. Candidates are found by x first, so the cost follows the points under the
    // pointer's few pixels, not the size of the trace.
    int nearestPoint(const PlotMapping &mapping, const QPointF &pointer, double radius) const;

private:
    bool plottable(int index) const;
    int firstAtOrAbove(double x) const;
    int firstAbove(double x) const;

    QVector<double> xs;
    QVector<double> ys;
    bool ascending = true;
};
