// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

class QGraphicsItem;

namespace QtCharts {
class QChart;
class QLineSeries;
} // namespace QtCharts

// A horizontal line over part of the x range: a limit.
struct OverlayLine
{
    double xFrom = 0;
    double xTo = 0;
    double y = 0;
};

// Marks on a chart beside its trace: a word in a coloured badge at the top right of the plot,
// dashed horizontal lines, and a second, fainter trace to compare with. They are added after
// the chart's trace, so the trace stays its first series and the one that callouts probe.
class ChartOverlay : public QObject
{
    Q_OBJECT

public:
    // The chart owns the overlay and everything it adds.
    explicit ChartOverlay(QtCharts::QChart *chart);

    // An empty text hides the badge.
    void setBadge(const QString &text, const QColor &colour);
    void setLines(const QVector<OverlayLine> &lines);
    // Points whose x or y is not finite are left out.
    void setSecondTrace(const QVector<QPointF> &points);
    void clear();

    QString badgeText() const { return badgeWord; }
    int lineCount() const { return lineSeries.size(); }
    int secondTraceSize() const;
    // Smallest and largest y of the lines and the second trace, to fit the axis to them.
    std::optional<std::pair<double, double>> yExtent() const;

private:
    void attach(QtCharts::QLineSeries *series);
    void placeBadge();

    QtCharts::QChart *chart;
    QGraphicsItem *badge = nullptr;
    QString badgeWord;
    QVector<QtCharts::QLineSeries *> lineSeries;
    QtCharts::QLineSeries *secondTrace = nullptr;
};
