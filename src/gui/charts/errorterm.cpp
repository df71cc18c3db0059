// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/errorterm.h"

#include "core/terms/termdescription.h"
#include "gui/charts/axisrange.h"
#include "gui/charts/chart.h"
#include "gui/charts/chartview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineSeries>
#include <QValueAxis>

using namespace QtCharts;

namespace {

enum Text { StartText, StopText, FrequencyListText, DataText, NameText, TextCount };

QFont titleFont()
{
    QFont font(QStringLiteral("Roboto"), 25, QFont::Bold);
    font.setPixelSize(18);
    return font;
}

QValueAxis *firstAxis(QChart *chart, Qt::Orientation orientation)
{
    const auto axes = chart->axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

} // namespace

ErrorTerm::ErrorTerm(const QStringList &texts)
{
    if (texts.size() < DataText || texts.size() > TextCount)
        return;
    parseReplies(texts, texts.size() == TextCount);
    if (texts.size() == TextCount) {
        buildChart(texts.at(NameText));
        applyTheme(0);
    }
}

ErrorTerm::ErrorTerm(const TermData &data, const QString &title)
    : termData(data)
{
    buildChart(title);
    applyTheme(0);
}

ErrorTerm::~ErrorTerm()
{
    delete view;
}

ChartView *ErrorTerm::chartView() const
{
    return view;
}

void ErrorTerm::parseReplies(const QStringList &texts, bool withData)
{
    termData.parseStartFrequency(texts.at(StartText));
    termData.parseStopFrequency(texts.at(StopText));
    termData.parseValues(texts.at(FrequencyListText), ValueKind::Frequencies);
    if (withData)
        termData.parseValues(texts.at(DataText), ValueKind::ComplexPairs);
}

void ErrorTerm::buildChart(const QString &title)
{
    delete view; // a chart built before goes with its view
    magnitudeSeries = new QLineSeries;
    chart = new Chart;
    chart->legend()->hide();
    chart->addSeries(magnitudeSeries);
    chart->createDefaultAxes();
    firstAxis(chart, Qt::Horizontal)->setTitleText(QStringLiteral("Frequency (MHz)"));
    firstAxis(chart, Qt::Vertical)->setTitleText(QStringLiteral("dB"));
    chart->setAnimationOptions(QChart::GridAxisAnimations);
    chart->setTitleFont(titleFont());
    titleText = title;
    chart->setTitle(title);

    view = new ChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    describeChart();
    if (!fillSeries())
        return;
    fitAxes();
    // Without a sweep range the axis spans the data.
    const auto extent = view->trace().xExtent();
    if (!(termData.startMHz < termData.stopMHz) && extent && extent->first < extent->second)
        firstAxis(chart, Qt::Horizontal)->setRange(extent->first, extent->second);
}

void ErrorTerm::updateFromReplies(const QStringList &texts)
{
    if (texts.size() != TextCount)
        return;
    parseReplies(texts, true);
    showData(texts.at(NameText));
}

void ErrorTerm::update(const TermData &data, const QString &title)
{
    termData = data;
    showData(title);
}

void ErrorTerm::showData(const QString &title)
{
    if (!chart) {
        buildChart(title);
        applyTheme(0);
        return;
    }
    titleText = title;
    chart->setTitle(titleText);
    describeChart();
    // New data is shown at once: animating the axes to it would redraw the chart for a second.
    chart->setAnimationOptions(QChart::NoAnimation);
    if (fillSeries())
        fitAxes();
    view->removeAllCallouts();
    view->attachSeries();
}

// Hands the term's data to its view, which draws it whole or reduced to the screen's detail.
// A term whose data is not consistent shows no points rather than those of an earlier reply.
bool ErrorTerm::fillSeries()
{
    if (!termData.isConsistent()) {
        qDebug() << "Error: Size not matched!";
        view->setTrace({}, {});
        return false;
    }
    view->setTrace(termData.frequenciesMHz, termData.valuesDb);
    return true;
}

// A chart is a picture to a screen reader: its name and description say what it shows.
void ErrorTerm::describeChart()
{
    view->setAccessibleName(QCoreApplication::translate("ErrorTerm", "Chart of %1").arg(titleText));
    view->setAccessibleDescription(termChartDescription(termData));
}

void ErrorTerm::fitAxes()
{
    // An axis keeps its range when asked for an empty or reversed one.
    if (termData.startMHz < termData.stopMHz)
        firstAxis(chart, Qt::Horizontal)->setRange(termData.startMHz, termData.stopMHz);
    // Infinite values (a complex value of zero) cannot be plotted; the finite ones set the range.
    if (const auto values = termData.finiteValueRange()) {
        const auto range = yAxisRange(values->first, values->second);
        firstAxis(chart, Qt::Vertical)->setRange(range.first, range.second);
    }
}

void ErrorTerm::applyTheme(int mode)
{
    if (!chart)
        return;
    const auto theme = mode == 0 ? QChart::ChartThemeDark : QChart::ChartTheme(mode);
    chart->setTheme(theme);
    // A theme brings its own title font; the title keeps the application's.
    chart->setTitleFont(titleFont());
    view->setCalloutTheme(theme);
}

void ErrorTerm::setAnimated(bool on)
{
    if (!chart)
        return;
    view->setAnimationsEnabled(on ? 1 : 0);
    chart->setAnimationOptions(on ? QChart::GridAxisAnimations : QChart::NoAnimation);
}
