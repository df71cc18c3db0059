// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/chart.h"

#include <QGesture>
#include <QGestureEvent>

QT_CHARTS_USE_NAMESPACE

Chart::Chart(QGraphicsItem *parent, Qt::WindowFlags wFlags)
    : QChart(QChart::ChartTypeCartesian, parent, wFlags)
{
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
}

bool Chart::sceneEvent(QEvent *event)
{
    if (event->type() != QEvent::Gesture)
        return QChart::event(event);

    const auto gestureEvent = static_cast<QGestureEvent *>(event);
    // The delta keeps its signs, so a pan to the right shows larger x values: the opposite
    // of a mouse drag, where the plot follows the pointer.
    if (const auto pan = static_cast<QPanGesture *>(gestureEvent->gesture(Qt::PanGesture)))
        scroll(pan->delta().x(), pan->delta().y());
    if (const auto pinch = static_cast<QPinchGesture *>(gestureEvent->gesture(Qt::PinchGesture))) {
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            zoom(pinch->scaleFactor());
    }
    return true;
}
