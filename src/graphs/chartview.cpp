#include "graphs/chartview.h"

#include "graphs/callout.h"
#include "graphs/calloutgeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QLineSeries>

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
    connectFirstSeries();
    setMouseTracking(true);
}

void ChartView::attachSeries()
{
    zoomFactor = 1.0;
    connectFirstSeries();
}

void ChartView::connectFirstSeries()
{
    const QList<QAbstractSeries *> series = attachedChart->series();
    const auto line = series.isEmpty() ? nullptr : qobject_cast<QLineSeries *>(series.first());
    if (!line)
        return;
    // A refilled series is attached again; unique connections keep one callout per signal.
    connect(line, &QXYSeries::clicked, this, &ChartView::keepCallout, Qt::UniqueConnection);
    connect(line, &QXYSeries::hovered, this, &ChartView::tooltip, Qt::UniqueConnection);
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
    // During a touch sequence the chart's gestures handle the input, not the view.
    if (!touching)
        QChartView::mousePressEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    touching = false;
    panning = false;
    if (animationsEnabled == 1)
        attachedChart->setAnimationOptions(QChart::GridAxisAnimations);
    QChartView::mouseReleaseEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->pos();
    if (panning) {
        // Scrolling against the pointer's motion keeps the plot under the pointer.
        attachedChart->scroll(lastMousePos.x() - position.x(), position.y() - lastMousePos.y());
        keptCalloutsFollowAnchors();
    }
    lastMousePos = position;

    if (!touching)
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
    // The arrow keys leave kept callouts where they are; the next pan, zoom or reset puts
    // them back next to their points.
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
