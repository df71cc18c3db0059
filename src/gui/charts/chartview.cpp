// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/chartview.h"

#include "gui/charts/callout.h"
#include "gui/charts/calloutgeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtMath>

QT_CHARTS_USE_NAMESPACE

namespace {

const double ZoomInStep = 1.1;
const double ZoomOutStep = 0.9;
// Zooming out is refused once the accumulated factor is down to this: one step past the
// initial view, so the data never shrinks to a dot.
const double ZoomOutLimit = 0.9;
const int KeyScrollPixels = 10;
const qreal CalloutZValue = 11;

} // namespace

ChartView::ChartView(QChart *chart, QWidget *parent)
    : QChartView(chart, parent)
    , attachedChart(chart)
{
    // The left button pans, so there is no rubber band to zoom with.
    setRubberBand(QChartView::NoRubberBand);
    chart->setAcceptHoverEvents(true);
    if (QLineSeries *line = firstLineSeries()) {
        QVector<double> x;
        QVector<double> y;
        const QVector<QPointF> points = line->pointsVector();
        x.reserve(points.size());
        y.reserve(points.size());
        for (const QPointF &point : points) {
            x.append(point.x());
            y.append(point.y());
        }
        fullTrace = Trace(x, y);
    }
    connect(chart, &QChart::plotAreaChanged, this, &ChartView::plotChanged);
    connectAxes();
    setMouseTracking(true);
}

void ChartView::attachSeries()
{
    zoomFactor = 1.0;
    connectAxes();
}

QLineSeries *ChartView::firstLineSeries() const
{
    const QList<QAbstractSeries *> series = attachedChart->series();
    return series.isEmpty() ? nullptr : qobject_cast<QLineSeries *>(series.first());
}

void ChartView::connectAxes()
{
    for (QAbstractAxis *axis : attachedChart->axes()) {
        if (const auto valueAxis = qobject_cast<QValueAxis *>(axis))
            connect(valueAxis, &QValueAxis::rangeChanged, this, &ChartView::plotChanged,
                    Qt::UniqueConnection);
    }
}

void ChartView::setTrace(const QVector<double> &x, const QVector<double> &y)
{
    fullTrace = Trace(x, y);
    drawn.reset();
    hoveredIndex = -1;
    QLineSeries *line = firstLineSeries();
    if (!line)
        return;
    if (!fullTrace.isLarge()) {
        line->replace(fullTrace.drawnPoints(0, 0, 0));
        return;
    }
    // Every frame of an animation would redraw the whole plot.
    attachedChart->setAnimationOptions(QChart::NoAnimation);
    if (onScreen())
        updateDrawnPoints(devicePixelRatioF());
    else
        line->clear();
}

void ChartView::updateDrawnPoints(qreal pixelScale)
{
    QLineSeries *line = firstLineSeries();
    const auto mapping = plotMapping();
    if (!line || !fullTrace.isLarge() || !mapping)
        return;
    const Drawn wanted { mapping->xMin, mapping->xMax,
                         qCeil(mapping->plotArea.width() * pixelScale) };
    if (drawn == wanted)
        return;
    line->replace(fullTrace.drawnPoints(wanted.xMin, wanted.xMax, wanted.columns));
    drawn = wanted;
}

// The plot moved, zoomed or changed size: kept callouts go with their points, and what is
// drawn of a large trace follows.
void ChartView::plotChanged()
{
    hoveredIndex = -1;
    keptCalloutsFollowAnchors();
    if (onScreen())
        updateDrawnPoints(devicePixelRatioF());
}

// A view that is being shown counts already, so that it is not drawn twice on its way.
bool ChartView::onScreen() const
{
    return isVisible() || (window()->isVisible() && isVisibleTo(window()));
}

void ChartView::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    updateDrawnPoints(devicePixelRatioF());
}

std::optional<PlotMapping> ChartView::plotMapping() const
{
    const auto horizontal
        = qobject_cast<QValueAxis *>(attachedChart->axes(Qt::Horizontal).value(0));
    const auto vertical = qobject_cast<QValueAxis *>(attachedChart->axes(Qt::Vertical).value(0));
    if (!horizontal || !vertical)
        return std::nullopt;
    PlotMapping mapping;
    mapping.plotArea = attachedChart->plotArea();
    mapping.xMin = horizontal->min();
    mapping.xMax = horizontal->max();
    mapping.yMin = vertical->min();
    mapping.yMax = vertical->max();
    if (!mapping.isValid())
        return std::nullopt;
    return mapping;
}

int ChartView::pointAt(const QPoint &viewportPos) const
{
    const auto mapping = plotMapping();
    if (!mapping)
        return -1;
    const QPointF position = attachedChart->mapFromScene(mapToScene(viewportPos));
    return fullTrace.nearestPoint(*mapping, position, PickRadius);
}

void ChartView::hoverAt(const QPoint &viewportPos)
{
    const int index = pointAt(viewportPos);
    if (index < 0) {
        hoveredIndex = -1;
        if (hoverCallout && hoverCallout->isVisible())
            tooltip(QPointF(), false);
        return;
    }
    if (index == hoveredIndex && hoverCallout && hoverCallout->isVisible())
        return;
    tooltip(fullTrace.point(index), true);
    hoveredIndex = index;
}

void ChartView::removeAllCallouts()
{
    qDeleteAll(keptCallouts);
    keptCallouts.clear();
}

void ChartView::setCalloutTheme(int theme)
{
    calloutTheme = theme;
    const QColor fill = calloutColorForTheme(theme);
    for (Callout *callout : qAsConst(keptCallouts))
        callout->setFillColor(fill);
}

void ChartView::setAnimationsEnabled(int on)
{
    animationsEnabled = on;
}

void ChartView::keepCallout()
{
    if (!hoverCallout)
        return;
    keptCallouts.append(hoverCallout);
    hoverCallout = new Callout(attachedChart);
    hoveredIndex = -1;
}

void ChartView::tooltip(QPointF point, bool state)
{
    if (!hoverCallout)
        hoverCallout = new Callout(attachedChart);

    if (!state) {
        hoverCallout->hide();
        return;
    }

    hoverCallout->setFillColor(calloutColorForTheme(calloutTheme));
    hoverCallout->setLabelText(calloutLabel(point));
    hoverCallout->setAnchorValue(point);
    hoverCallout->setZValue(CalloutZValue);
    hoverCallout->followAnchor();
    hoverCallout->show();
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && !keptCallouts.isEmpty()) {
        delete keptCallouts.takeLast();
        QChartView::mousePressEvent(event);
        return;
    }

    panning = true;
    // A left click that does not move keeps the point under it (see the release).
    pressedIndex = event->button() == Qt::LeftButton && !touching ? pointAt(event->pos()) : -1;
    pressPos = event->pos();
    // During a touch sequence the chart's gestures handle the input, not the view.
    if (!touching)
        QChartView::mousePressEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    touching = false;
    panning = false;
    if (pressedIndex >= 0 && event->button() == Qt::LeftButton && event->pos() == pressPos) {
        tooltip(fullTrace.point(pressedIndex), true);
        keepCallout();
    }
    pressedIndex = -1;
    if (animationsEnabled == 1 && !fullTrace.isLarge())
        attachedChart->setAnimationOptions(QChart::GridAxisAnimations);
    QChartView::mouseReleaseEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->pos();
    const bool buttonHeld = event->buttons() != Qt::NoButton;
    if (panning) {
        // Scrolling against the pointer's motion keeps the plot under the pointer.
        attachedChart->scroll(lastMousePos.x() - position.x(), position.y() - lastMousePos.y());
        keptCalloutsFollowAnchors();
    } else if (!touching && !buttonHeld) {
        hoverAt(position);
    }
    lastMousePos = position;

    // Only drags concern the items of the scene (a callout being moved). Plain moves stay out
    // of it: its hover hit-testing of the line would cost more than the whole plot.
    if (!touching && buttonHeld)
        QChartView::mouseMoveEvent(event);
}

void ChartView::wheelEvent(QWheelEvent *event)
{
    panning = false;

    if (event->angleDelta().y() < 0) {
        if (zoomFactor <= ZoomOutLimit) {
            event->accept();
            return;
        }
        attachedChart->zoom(ZoomOutStep);
        zoomFactor *= ZoomOutStep;
    } else {
        attachedChart->zoom(ZoomInStep);
        zoomFactor *= ZoomInStep;
    }

    keptCalloutsFollowAnchors();
    QGraphicsView::wheelEvent(event);
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        attachedChart->zoomReset();
        zoomFactor = 1.0;
        keptCalloutsFollowAnchors();
        break;
    case Qt::Key_Left:
        attachedChart->scroll(-KeyScrollPixels, 0);
        break;
    case Qt::Key_Right:
        attachedChart->scroll(KeyScrollPixels, 0);
        break;
    case Qt::Key_Up:
        attachedChart->scroll(0, KeyScrollPixels);
        break;
    case Qt::Key_Down:
        attachedChart->scroll(0, -KeyScrollPixels);
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        break;
    }
}

bool ChartView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::TouchBegin) {
        touching = true;
        // Animated axes would lag behind the fingers.
        attachedChart->setAnimationOptions(QChart::NoAnimation);
    }
    return QGraphicsView::viewportEvent(event);
}

void ChartView::keptCalloutsFollowAnchors()
{
    for (Callout *callout : qAsConst(keptCallouts))
        callout->followAnchor();
}
