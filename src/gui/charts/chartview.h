// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/charts/trace.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QtCharts/QChartView>

#include <optional>

class Callout;

namespace QtCharts {
class QLineSeries;
}

// A chart view that pans with the mouse, zooms with the wheel, scrolls and resets with the
// keyboard, and shows callouts for the measured points of the trace in its first line series.
//
// The view holds the trace at full resolution; the series holds what is drawn of it: the
// whole trace when it is small, else its reduction to the pixel columns of the plot, which
// follows every zoom, pan and resize while the view is on screen (a hidden view catches up
// when it is shown). Hover and clicks are matched to the measured points by the view itself,
// so their cost does not grow with the trace.
class ChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    // Pixels from a measured point within which the pointer shows it.
    static constexpr double PickRadius = 6;

    // chart must already hold its series; the view takes it over, and the points the series
    // holds become the view's trace. Callouts are child items of the chart and go with it.
    explicit ChartView(QtCharts::QChart *chart, QWidget *parent = nullptr);

    // The full-resolution data to show in the chart's first line series, shared, not copied.
    // A large trace is drawn without animations.
    void setTrace(const QVector<double> &x, const QVector<double> &y);
    const Trace &trace() const { return fullTrace; }
    // Brings the drawn points up to date for the chart's present geometry, on screen or not,
    // with `pixelScale` columns to a pixel of the plot (a printed page may have more).
    void updateDrawnPoints(qreal pixelScale);

    // Follows the chart's axes again after they or the series were replaced, and starts the
    // zoom-out limit afresh.
    void attachSeries();
    // Deletes every kept callout; the hover callout stays.
    void removeAllCallouts();
    // theme is a QChart::ChartTheme value; kept callouts take its colour at the next paint,
    // the hover callout when it is next shown.
    void setCalloutTheme(int theme);
    // 1: a mouse release switches the chart's grid and axis animations back on; 0: it leaves
    // them alone.
    void setAnimationsEnabled(int on);

    int keptCalloutCount() const { return keptCallouts.size(); }
    // Kept callouts, oldest first.
    const Callout *keptCalloutAt(int index) const { return keptCallouts.at(index); }

public slots:
    void keepCallout();
    void tooltip(QPointF point, bool state);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QtCharts::QLineSeries *firstLineSeries() const;
    void connectAxes();
    void plotChanged();
    bool onScreen() const;
    std::optional<PlotMapping> plotMapping() const;
    int pointAt(const QPoint &viewportPos) const;
    void hoverAt(const QPoint &viewportPos);
    void keptCalloutsFollowAnchors();

    bool touching = false;
    QPoint lastMousePos;
    double zoomFactor = 1.0;
    QtCharts::QChart *attachedChart;
    Callout *hoverCallout = nullptr;
    QList<Callout *> keptCallouts;
    bool panning = false;
    int calloutTheme = 0;
    int animationsEnabled = 1;

    Trace fullTrace;
    // What the series holds of a large trace: for this x range across this many columns.
    struct Drawn
    {
        double xMin = 0;
        double xMax = 0;
        int columns = 0;
        bool operator==(const Drawn &other) const
        {
            return xMin == other.xMin && xMax == other.xMax && columns == other.columns;
        }
    };
    std::optional<Drawn> drawn;
    int hoveredIndex = -1;
    int pressedIndex = -1;
    QPoint pressPos;
};
