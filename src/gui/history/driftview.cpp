// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/history/driftview.h"

#include "gui/charts/axisrange.h"
#include "gui/charts/callout.h"
#include "gui/charts/chartview.h"

#include <QMouseEvent>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qreal CalloutZ = 11;
// Room either side of the first and last reading, as a share of the time they span.
constexpr double TimeMargin = 0.02;
// Twelve hours in milliseconds. A lone reading, or several at the same instant, spans no time, so
// this puts it in the middle of a one-day axis.
constexpr qint64 LoneReadingMargin = 12 * 3600 * 1000;

} // namespace

DriftView::DriftView(QWidget *parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("driftView"));
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    QChart *drift = chart();
    drift->legend()->hide();
    line = new QLineSeries(drift);
    line->setPointsVisible(true);
    limitLine = new QLineSeries(drift);
    limitLine->setPen(QPen(QColor(220, 60, 60), 1.5, Qt::DashLine));
    drift->addSeries(line);
    drift->addSeries(limitLine);
    // The series stand on a value axis of milliseconds, which the trace's picking reads; the
    // date axis beside it only writes the dates under the plot.
    xAxis = new QValueAxis(drift);
    xAxis->setVisible(false);
    dateAxis = new QDateTimeAxis(drift);
    dateAxis->setFormat(QStringLiteral("yyyy-MM-dd"));
    yAxis = new QValueAxis(drift);
    drift->addAxis(xAxis, Qt::AlignBottom);
    drift->addAxis(dateAxis, Qt::AlignBottom);
    drift->addAxis(yAxis, Qt::AlignLeft);
    for (QLineSeries *series : { line, limitLine }) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // The date axis has no series attached, so its range is copied from the hidden axis here. The
    // points are redrawn too, because their reduction depends on the visible range.
    connect(xAxis, &QValueAxis::rangeChanged, this, [this](qreal min, qreal max) {
        dateAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(min)),
                           QDateTime::fromMSecsSinceEpoch(qint64(max)));
        redraw();
    });
    hover = new Callout(drift);
    hover->hide();
}

// Takes a new set of readings. The trace gets one entry for each point, in the same order, so an
// index found in the trace is also the index into driftPoints.
void DriftView::setSeries(const QVector<DriftPoint> &points, const QString &title,
                          const std::optional<double> &limit)
{
    driftPoints = points;
    limitValue = limit;
    QVector<double> x;
    QVector<double> y;
    x.reserve(points.size());
    y.reserve(points.size());
    for (const DriftPoint &point : points) {
        // Present-day times are around 1.8e12 milliseconds, well within the whole numbers a double
        // holds exactly.
        x.append(double(point.completedAt.toMSecsSinceEpoch()));
        y.append(point.value);
    }
    trace = Trace(x, y);
    chart()->setTitle(title);
    hover->hide();
    // The old index belongs to the old points. If it stayed, hoverAt() could take a new point with
    // the same index for the one already shown and leave the callout hidden.
    hoveredIndex = -1;
    fitAxes();
    // The axis reports only a changed range. New values at the same times leave it as it was, so
    // the line has to be redrawn explicitly.
    redraw();
}

void DriftView::fitAxes()
{
    const auto extent = trace.xExtent();
    // With no readings there is nothing to fit, and both axes take a plain range of 0 to 1.
    if (!extent) {
        xAxis->setRange(0, 1);
        yAxis->setRange(0, 1);
        return;
    }
    double low = INFINITY;
    double high = -INFINITY;
    for (int i = 0; i < trace.size(); ++i) {
        const double value = trace.point(i).y();
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    // The limit counts as a value, so its line stays in view even when the readings are far from
    // it.
    if (limitValue) {
        low = std::min(low, *limitValue);
        high = std::max(high, *limitValue);
    }
    // Readings spanning 100 days get 2 days on each side.
    const double span = extent->second - extent->first;
    const double margin = span > 0 ? span * TimeMargin : LoneReadingMargin;
    xAxis->setRange(extent->first - margin, extent->second + margin);
    // With no finite value and no limit, low is still infinite and the y axis keeps its range.
    if (std::isfinite(low)) {
        const auto range = yAxisRange(low, high);
        yAxis->setRange(range.first, range.second);
    }
}

// What the series holds is the trace reduced to the plot's columns, as on the term charts.
void DriftView::redraw()
{
    // Counted in device pixels, so a high-density screen gets its full detail. At least one column
    // is asked for, since a large trace gives no points for none.
    const int columns = std::max(1, int(chart()->plotArea().width() * devicePixelRatioF()));
    line->replace(trace.drawnPoints(xAxis->min(), xAxis->max(), columns));
    // Points are drawn as dots only while each can be told apart.
    line->setPointsVisible(line->count() <= columns / 4);
    // Clearing first removes the old line when the new series has no limit. The two new points
    // span the visible range, so the line is set again whenever that range changes.
    limitLine->clear();
    if (limitValue)
        limitLine->append({ QPointF(xAxis->min(), *limitValue), QPointF(xAxis->max(), *limitValue) });
}

// Read from the chart at each call, so it follows every resize and range change. It is empty while
// the plot area has no size.
std::optional<PlotMapping> DriftView::mapping() const
{
    PlotMapping mapping;
    mapping.plotArea = chart()->plotArea();
    mapping.xMin = xAxis->min();
    mapping.xMax = xAxis->max();
    mapping.yMin = yAxis->min();
    mapping.yMax = yAxis->max();
    return mapping.isValid() ? std::optional<PlotMapping>(mapping) : std::nullopt;
}

int DriftView::pointAt(const QPoint &viewportPos) const
{
    const auto plot = mapping();
    if (!plot)
        return -1;
    // The plot area is in the chart's coordinates, so the pointer is taken from viewport to scene
    // to chart. positionOf() goes the same way back.
    const QPointF position = chart()->mapFromScene(mapToScene(viewportPos));
    return trace.nearestPoint(*plot, position, ChartView::PickRadius);
}

QPoint DriftView::positionOf(int index) const
{
    // Without a usable mapping or with an index out of range, the result is a null point.
    const auto plot = mapping();
    if (!plot || index < 0 || index >= trace.size())
        return QPoint();
    const QPointF inChart = plot->toPosition(trace.point(index).x(), trace.point(index).y());
    return mapFromScene(chart()->mapToScene(inChart));
}

QString DriftView::hoverText(int index) const
{
    // The index must be valid here; unlike positionOf(), this does no range check.
    const DriftPoint &point = driftPoints.at(index);
    const QString value = std::isfinite(point.value)
        ? QStringLiteral("%1 dB").arg(point.value, 0, 'f', 2)
        : tr("no value");
    return QStringLiteral("%1\n%2").arg(point.completedAt.toLocalTime().toString(TimeFormat), value);
}

QString DriftView::shownHoverText() const
{
    return hover->isVisible() ? hover->text() : QString();
}

void DriftView::hoverAt(const QPoint &viewportPos)
{
    const int index = pointAt(viewportPos);
    // Moves within the same point, or over empty space, end here and leave the callout alone.
    if (index == hoveredIndex)
        return;
    hoveredIndex = index;
    if (index < 0) {
        hover->hide();
        return;
    }
    hover->setFillColor(calloutColorForTheme(chart()->theme()));
    hover->setLabelText(hoverText(index));
    hover->setAnchorValue(trace.point(index));
    hover->setZValue(CalloutZ);
    hover->followAnchor();
    hover->show();
}

void DriftView::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held the callout stays as it is.
    if (event->buttons() == Qt::NoButton)
        hoverAt(event->pos());
    QChartView::mouseMoveEvent(event);
}

void DriftView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons record no point, so their release opens nothing.
    pressedIndex = event->button() == Qt::LeftButton ? pointAt(event->pos()) : -1;
    pressPos = event->pos();
    QChartView::mousePressEvent(event);
}

void DriftView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a release on the very pixel of the press; after a drag the pressed point is
    // dropped.
    const int clicked = event->pos() == pressPos ? pressedIndex : -1;
    pressedIndex = -1;
    QChartView::mouseReleaseEvent(event);
    // Emitted last, with the state already reset, because a receiver may load another series. The
    // upper bound matters when a shorter series was set between press and release.
    if (clicked >= 0 && clicked < driftPoints.size())
        emit readingClicked(driftPoints.at(clicked).id);
}

void DriftView::resizeEvent(QResizeEvent *event)
{
    // The base class gives the chart its new size first, so that redraw() counts the columns of
    // the new plot area. A resize does not change the x range, so nothing else would trigger the
    // redraw.
    QChartView::resizeEvent(event);
    redraw();
    if (hoveredIndex >= 0)
        hover->followAnchor();
}
