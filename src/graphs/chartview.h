#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QtCharts/QChartView>

class Callout;

// A chart view that pans with the mouse, zooms with the wheel, scrolls and resets with the
// keyboard, and shows callouts for the points of the chart's first line series.
class ChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    // chart must already hold its series; the view takes it over. Callouts are child items
    // of the chart and go with it.
    explicit ChartView(QtCharts::QChart *chart, QWidget *parent = nullptr);

    // Connects the chart's first series to the callout slots again (each slot once) after
    // the series was refilled, and starts the zoom-out limit afresh.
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
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void connectFirstSeries();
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
};
