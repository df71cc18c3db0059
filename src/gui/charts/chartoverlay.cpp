// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/chartoverlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <cmath>

// Draws extra marks on a chart: a badge as a child graphics item, and lines and a comparison trace
// as further series of the chart. Each setter first removes what it put up before and then builds
// anew, so calls can be repeated. The axes must exist before lines or a trace are set, because
// attach ties a series to the axes present at that moment. The stored pointers double as state: a
// null badge or trace means none is shown.
QT_CHARTS_USE_NAMESPACE

namespace {

const qreal BadgeZValue = 12;
const qreal BadgeMargin = 6;
const QColor LineColour(0xF5, 0xB8, 0x00);
const QColor SecondTraceColour(0xB0, 0xB0, 0xC0, 150);

// A word in a rounded box of its colour, in black so that it reads on every colour.
class Badge : public QGraphicsItem
{
public:
    Badge(const QString &text, const QColor &colour, QGraphicsItem *parent)
        : QGraphicsItem(parent)
        , text(text)
        , colour(colour)
    {
        font.setBold(true);
        font.setPixelSize(13);
        const QFontMetricsF metrics(font);
        // Measured once, after the font is final, so a new word needs a new Badge. The padding is
        // shared by both sides: text 40 wide and 16 high gives a box of 54 by 22.
        box = QRectF(0, 0, metrics.horizontalAdvance(text) + 14, metrics.height() + 6);
    }

    QRectF boundingRect() const override { return box; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRoundedRect(box, 4, 4);
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignCenter, text);
    }

private:
    QString text;
    QColor colour;
    QFont font;
    QRectF box;
};

} // namespace

ChartOverlay::ChartOverlay(QChart *chart)
    : QObject(chart)
    , chart(chart)
{
    connect(chart, &QChart::plotAreaChanged, this, &ChartOverlay::placeBadge);
}

void ChartOverlay::setBadge(const QString &text, const QColor &colour)
{
    delete badge;
    badge = nullptr;
    // Stored before the early return, so badgeText() becomes empty when the badge is hidden.
    badgeWord = text;
    if (text.isEmpty())
        return;
    badge = new Badge(text, colour, chart);
    badge->setZValue(BadgeZValue);
    placeBadge();
}

void ChartOverlay::placeBadge()
{
    if (!badge)
        return;
    const QRectF plot = chart->plotArea();
    const QRectF box = badge->boundingRect();
    // Positions are in the chart's coordinates, as the badge is its child. With the plot's right
    // edge at 500, its top at 20 and a box 60 wide, the badge goes to (434, 26).
    badge->setPos(plot.right() - box.width() - BadgeMargin, plot.top() + BadgeMargin);
}

void ChartOverlay::attach(QLineSeries *series)
{
    // The series must belong to the chart before an axis can be attached to it.
    chart->addSeries(series);
    for (QAbstractAxis *axis : chart->axes())
        series->attachAxis(axis);
}

void ChartOverlay::setLines(const QVector<OverlayLine> &lines)
{
    for (QLineSeries *series : qAsConst(lineSeries)) {
        // removeSeries hands ownership back, so the series has to be deleted here.
        chart->removeSeries(series);
        delete series;
    }
    lineSeries.clear();
    QPen pen(LineColour, 1.5, Qt::DashLine);
    for (const OverlayLine &line : lines) {
        auto *series = new QLineSeries;
        series->append(line.xFrom, line.y);
        series->append(line.xTo, line.y);
        attach(series);
        // A theme set later would take the pen back to its own; set it after attaching.
        series->setPen(pen);
        lineSeries.append(series);
    }
}

void ChartOverlay::setSecondTrace(const QVector<QPointF> &points)
{
    if (secondTrace) {
        chart->removeSeries(secondTrace);
        delete secondTrace;
        secondTrace = nullptr;
    }
    QVector<QPointF> finite;
    finite.reserve(points.size());
    for (const QPointF &point : points) {
        if (std::isfinite(point.x()) && std::isfinite(point.y()))
            finite.append(point);
    }
    // With no finite point left, secondTrace stays null and its size reads 0.
    if (finite.isEmpty())
        return;
    secondTrace = new QLineSeries;
    secondTrace->replace(finite);
    attach(secondTrace);
    secondTrace->setPen(QPen(SecondTraceColour, 1.2));
}

void ChartOverlay::clear()
{
    setBadge(QString(), QColor());
    setLines({});
    setSecondTrace({});
}

int ChartOverlay::secondTraceSize() const
{
    return secondTrace ? secondTrace->count() : 0;
}

std::optional<std::pair<double, double>> ChartOverlay::yExtent() const
{
    std::optional<std::pair<double, double>> extent;
    // The first y seeds both ends; later ones widen them. Values 3, -1 and 2 give (-1, 3), and no
    // marks give no extent.
    const auto include = [&extent](double y) {
        if (!extent)
            extent = std::make_pair(y, y);
        extent->first = std::min(extent->first, y);
        extent->second = std::max(extent->second, y);
    };
    for (const QLineSeries *series : lineSeries)
        include(series->at(0).y());
    if (secondTrace) {
        for (const QPointF &point : secondTrace->pointsVector())
            include(point.y());
    }
    return extent;
}
