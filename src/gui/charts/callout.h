// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace QtCharts {
class QChart;
}

// A balloon on a chart that shows the coordinates of one point and points at it.
class Callout : public QGraphicsItem
{
public:
    // The callout becomes a child item of chart and is destroyed with it.
    explicit Callout(QtCharts::QChart *chart);

    void setLabelText(const QString &text);
    // The point described, in the chart's value coordinates; placement waits for followAnchor().
    void setAnchorValue(QPointF point);
    // Puts the balloon next to the anchor as the chart maps it now; it does not follow later
    // changes of the chart by itself.
    void followAnchor();
    void setFillColor(const QColor &color);

    QString text() const { return labelText; }
    QPointF anchorValue() const { return anchor; }
    QColor color() const { return fillColor; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPointF anchorPosition() const;

    QString labelText;
    QRectF textRect;
    QRectF frameRect;
    QPointF anchor;
    QFont metricsFont;
    QtCharts::QChart *ownerChart;
    QColor fillColor = QColor(195, 115, 60);
};

// The balloon fill that suits a chart theme (a QChart::ChartTheme value).
QColor calloutColorForTheme(int theme);
