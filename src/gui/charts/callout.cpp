// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/callout.h"

#include "gui/charts/calloutgeometry.h"

#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtCharts/QChart>

QT_CHARTS_USE_NAMESPACE

Callout::Callout(QChart *chart)
    : QGraphicsItem(chart)
    , ownerChart(chart)
{ }

void Callout::setLabelText(const QString &text)
{
    labelText = text;
    const QFontMetrics metrics(metricsFont);
    textRect = calloutTextRect(metrics.boundingRect(QRect(0, 0, 150, 150), Qt::AlignLeft, text));
    prepareGeometryChange();
    frameRect = calloutFrame(textRect);
}

void Callout::setAnchorValue(QPointF point)
{
    anchor = point;
}

void Callout::followAnchor()
{
    prepareGeometryChange();
    setPos(calloutPosition(ownerChart->mapToPosition(anchor)));
}

void Callout::setFillColor(const QColor &color)
{
    fillColor = color;
}

QRectF Callout::boundingRect() const
{
    return calloutBounds(frameRect, anchorPosition());
}

void Callout::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)

    QPainterPath path;
    path.addRoundedRect(frameRect, 5, 5);

    const QPointF target = anchorPosition();
    const bool valueOrigin = anchor.x() == 0.0 && anchor.y() == 0.0;
    if (const auto base = calloutPointerBase(frameRect, target, valueOrigin)) {
        path.moveTo(base->p1());
        path.lineTo(target);
        path.lineTo(base->p2());
        // Merges balloon and pointer into one outline, without a seam along the base.
        path = path.simplified();
    }

    painter->setBrush(fillColor);
    painter->drawPath(path);
    painter->drawText(textRect, labelText);
}

void Callout::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting makes the callout the mouse grabber, so it receives the moves of a drag.
    event->setAccepted(true);
}

void Callout::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        setPos(mapToParent(event->pos() - event->buttonDownPos(Qt::LeftButton)));
        event->setAccepted(true);
    } else {
        event->setAccepted(false);
    }
}

QPointF Callout::anchorPosition() const
{
    return mapFromParent(ownerChart->mapToPosition(anchor));
}

QColor calloutColorForTheme(int theme)
{
    switch (theme) {
    case QChart::ChartThemeBlueCerulean:
        return QColor(64, 67, 74);
    case QChart::ChartThemeDark:
        return QColor(18, 18, 24);
    case QChart::ChartThemeBrownSand:
        return QColor(158, 137, 101);
    case QChart::ChartThemeBlueNcs:
        return QColor(1, 139, 186);
    case QChart::ChartThemeHighContrast:
        return QColor(255, 171, 3);
    case QChart::ChartThemeBlueIcy:
        return QColor(206, 231, 240);
    default:
        return QColor(240, 240, 240);
    }
}
