// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/charts/trace.h"
#include "history/driftseries.h"

#include <QtCharts/QChartView>

#include <optional>

class Callout;

namespace QtCharts {
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
} // namespace QtCharts

// A term's drift: one point per stored calibration against time, and the statistic's limit
// where it has one. It draws and probes its points as the term charts do (a Trace reduced to
// the plot's pixel columns, points picked by x first), so that 10,000 readings stay fluid.
// Hovering a point shows the reading's date and value; clicking it asks to open the reading.
class DriftView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit DriftView(QWidget *parent = nullptr);

    // The points oldest first; `title` names the term and the statistic.
    void setSeries(const QVector<DriftPoint> &points, const QString &title,
                   const std::optional<double> &limit);
    const QVector<DriftPoint> &points() const { return driftPoints; }
    // The limit line's value, if one is drawn.
    std::optional<double> limit() const { return limitValue; }

    // The point under `viewportPos` (within the pick radius), or -1.
    int pointAt(const QPoint &viewportPos) const;
    // Where point `index` is drawn, in viewport coordinates.
    QPoint positionOf(int index) const;
    // What the hover callout says of point `index`: "2026-03-01 09:00:00\n-32.41 dB".
    QString hoverText(int index) const;
    // The text the hover callout shows now, empty when it is hidden.
    QString shownHoverText() const;

signals:
    void readingClicked(qint64 readingId);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<PlotMapping> mapping() const;
    void redraw();
    void fitAxes();
    void hoverAt(const QPoint &viewportPos);

    QtCharts::QLineSeries *line = nullptr;
    QtCharts::QLineSeries *limitLine = nullptr;
    QtCharts::QValueAxis *xAxis = nullptr;
    QtCharts::QDateTimeAxis *dateAxis = nullptr;
    QtCharts::QValueAxis *yAxis = nullptr;
    Callout *hover = nullptr;
    QVector<DriftPoint> driftPoints;
    Trace trace;
    std::optional<double> limitValue;
    int hoveredIndex = -1;
    int pressedIndex = -1;
    QPoint pressPos;
};
