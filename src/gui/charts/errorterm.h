// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/terms/catalogue.h"
#include "core/terms/termdata.h"

#include <QPointer>
#include <QStringList>

class Chart;
class ChartView;

namespace QtCharts {
class QLineSeries;
}

// One error term as the window shows it: its data at full resolution and the chart that
// plots its magnitude in dB against frequency in MHz. The term owns its chart view, and
// through it the chart and the series.
class ErrorTerm
{
public:
    // Three texts: the start, stop and frequency-list replies. Five texts: those, the term's
    // data reply and its display name, and the chart is built. Any other number of texts
    // gives a term with no data.
    explicit ErrorTerm(const QStringList &texts);
    // A term of a reading under its display name; the chart is built.
    ErrorTerm(const TermData &data, const QString &title);
    ~ErrorTerm();
    ErrorTerm(const ErrorTerm &) = delete;
    ErrorTerm &operator=(const ErrorTerm &) = delete;

    bool parseStartFrequency(const QString &reply) { return termData.parseStartFrequency(reply); }
    bool parseStopFrequency(const QString &reply) { return termData.parseStopFrequency(reply); }
    bool parseValues(const QString &reply, ValueKind kind)
    {
        return termData.parseValues(reply, kind);
    }

    // Re-reads the five texts and shows them on the existing chart, or builds it.
    void updateFromReplies(const QStringList &texts);
    // Shows new data on the existing chart, or builds it.
    void update(const TermData &data, const QString &title);
    void buildChart(const QString &title);
    void applyTheme(int mode);
    void setAnimated(bool on);

    Catalogue catalogue() const { return errorTermCatalogue(); }
    ChartView *chartView() const;
    QtCharts::QLineSeries *series() const { return magnitudeSeries; }
    const TermData &data() const { return termData; }
    QString title() const { return titleText; }

private:
    void parseReplies(const QStringList &texts, bool withData);
    void showData(const QString &title);
    bool fillSeries();
    void fitAxes();
    void describeChart();

    TermData termData;
    QString titleText;
    QPointer<ChartView> view;
    Chart *chart = nullptr;
    QtCharts::QLineSeries *magnitudeSeries = nullptr;
};
