// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the calibration check of each reading, on its own graph page, on the
// charts and on the first page of the PDF.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/log/logformat.h"
#include "gui/charts/errorterm.h"
#include "core/instrument/vnainfo.h"
#include "gui/charts/axisrange.h"
#include "gui/charts/chartoverlay.h"
#include "gui/charts/chartview.h"
#include "gui/charts/trace.h"
#include "gui/health/healthpanel.h"

#include <QGridLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

constexpr double HzPerMHz = 1e6;
// A reference is drawn reduced to about this many columns, however long its sweep.
constexpr int ReferenceColumns = 2048;
constexpr int HealthPage = 3;
constexpr double MarkRoomDb = 1;

ChartOverlay *freshOverlay(QChart *chart)
{
    auto *overlay = chart->findChild<ChartOverlay *>();
    if (!overlay)
        overlay = new ChartOverlay(chart);
    overlay->clear();
    return overlay;
}

QVector<OverlayLine> limitLines(const LimitProfile &profile, const QString &termName,
                                const TermData &data)
{
    QVector<OverlayLine> lines;
    if (data.frequenciesMHz.isEmpty())
        return lines;
    const auto [lowest, highest]
        = std::minmax_element(data.frequenciesMHz.cbegin(), data.frequenciesMHz.cend());
    for (const LimitLine &line :
         HealthPolicy::limitLines(profile, termName, *lowest * HzPerMHz, *highest * HzPerMHz))
        lines.append({ line.fromHz / HzPerMHz, line.toHz / HzPerMHz, line.db });
    return lines;
}

QVector<QPointF> referenceTrace(const TermSeries &reference)
{
    QVector<double> x;
    QVector<double> y;
    for (int i = 0; i < reference.values.size(); ++i) {
        x.append(reference.frequenciesHz.at(i) / HzPerMHz);
        y.append(20 * std::log10(std::abs(reference.values.at(i))));
    }
    const Trace trace(x, y);
    const auto extent = trace.xExtent();
    if (!extent)
        return {};
    return trace.drawnPoints(extent->first, extent->second, ReferenceColumns);
}

// The marks are part of the picture: the axis takes them in with the term's own values.
void fitAxisToMarks(QChart *chart, const ChartOverlay *overlay, const TermData &data)
{
    const auto values = data.finiteValueRange();
    const auto marks = overlay->yExtent();
    const auto axes = chart->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
    if (!axis || !values || !marks)
        return;
    // A little room beyond a limit, so that its line does not lie on the plot's border.
    const auto range = yAxisRange(std::min(values->first, marks->first - MarkRoomDb),
                                  std::max(values->second, marks->second + MarkRoomDb));
    axis->setRange(range.first, range.second);
}

// The marks a chart carries for its term: the severity's badge, the limits over the sweep,
// and the reference's magnitude. What they say is the core's policy; this only draws it.
void markChart(ErrorTerm *term, const TermReport *report, const LimitProfile *profile,
               const TermSeries *reference)
{
    ChartView *view = term ? term->chartView() : nullptr;
    if (!view || !view->chart())
        return;
    ChartOverlay *overlay = freshOverlay(view->chart());
    if (!report)
        return;
    overlay->setBadge(HealthPolicy::badgeText(*report),
                      HealthColours::of(HealthPolicy::severity(*report)));
    if (profile)
        overlay->setLines(limitLines(*profile, term->title(), term->data()));
    if (reference)
        overlay->setSecondTrace(referenceTrace(*reference));
    fitAxisToMarks(view->chart(), overlay, term->data());
}

const TermSeries *findTerm(const std::optional<QVector<TermSeries>> &terms, const QString &name)
{
    if (!terms)
        return nullptr;
    for (const TermSeries &term : *terms) {
        if (term.name == name)
            return &term;
    }
    return nullptr;
}

} // namespace

// The remembered profile is loaded before the window is shown, so a profile that has gone
// away is told in the log rather than in a box over an empty window.
void MainWindow::setupHealth()
{
    healthPanel = new HealthPanel;
    ui->gridLayout_health->addWidget(healthPanel);
    connect(healthPanel, &HealthPanel::problem, this, [this](const QString &text) {
        appendLog(LogFormat::coloured(QStringLiteral("red"), text.toHtmlEscaped()));
    });
    healthPanel->restoreProfile();
    connect(healthPanel, &HealthPanel::problem, this, &MainWindow::showCritical);
    connect(healthPanel, &HealthPanel::choicesChanged, this, &MainWindow::updateHealth);
}

void MainWindow::updateHealth()
{
    checkShownReading();
    markCharts();
}

// The report and the check page for the terms the graphs show (or are about to show).
void MainWindow::checkShownReading()
{
    const QVector<TermReading> &terms = shownReading.terms;
    hasHealthReport = !terms.isEmpty();
    if (!hasHealthReport) {
        healthPanel->clearReport();
        return;
    }
    // One term at a time: a reading of 100,001 points would otherwise take another 30 MB.
    healthReport = Health::check(
        int(terms.size()),
        [&terms](int index) {
            return TermSeries::fromTermData(terms.at(index).name, terms.at(index).data);
        },
        healthPanel->setup().profile, healthPanel->setup().reference);
    const QStringList info = vnaInfo->values();
    healthReport.instrument
        = QStringList { info.at(VnaInfo::TypeRow), info.at(VnaInfo::ModelRow),
                        info.at(VnaInfo::SerialRow), info.at(VnaInfo::VersionRow) }
              .join(QLatin1String(", "));
    healthReport.calibration = reading.calibrationState;
    healthReport.referenceName = healthPanel->setup().referenceName;
    healthPanel->showReport(healthReport);
}

void MainWindow::markCharts()
{
    if (!hasHealthReport || int(graphs.size()) != healthReport.terms.size())
        return;
    const CheckSetup &setup = healthPanel->setup();
    const LimitProfile *profile = setup.profile ? &*setup.profile : nullptr;
    for (int i = 0; i < int(graphs.size()); ++i) {
        const QString name = graphs[i]->title();
        markChart(graphs[i].get(), &healthReport.terms.at(i), profile,
                  findTerm(setup.reference, name));
    }
    markSingleGraph();
}

void MainWindow::markSingleGraph()
{
    if (!singleTerm || !hasHealthReport)
        return;
    const QString name = singleTerm->title();
    const auto found = std::find_if(healthReport.terms.cbegin(), healthReport.terms.cend(),
                                    [&name](const TermReport &term) { return term.name == name; });
    const CheckSetup &setup = healthPanel->setup();
    const LimitProfile *profile = setup.profile ? &*setup.profile : nullptr;
    markChart(singleTerm.get(), found == healthReport.terms.cend() ? nullptr : &*found, profile,
              findTerm(setup.reference, name));
}

std::optional<PdfCoverPage> MainWindow::healthCoverPage() const
{
    if (!hasHealthReport)
        return std::nullopt;
    PdfCoverPage cover;
    cover.title = tr("Calibration check");
    cover.lines = QStringList { tr("Instrument: %1").arg(healthReport.instrument),
                                tr("Calibration: %1").arg(healthReport.calibration),
                                tr("Read: %1").arg(readingTime.toString(Qt::ISODate)),
                                tr("Points: %1").arg(healthReport.points) };
    cover.columns = Health::summaryHeader();
    for (const TermReport &term : healthReport.terms) {
        cover.rows.append(Health::summaryCells(term));
        cover.marks.append(HealthColours::of(HealthPolicy::severity(term)));
    }
    cover.markedColumn = 1;
    cover.footer = Health::summaryFooter(healthReport).trimmed().split(QLatin1Char('\n'));
    return cover;
}

void MainWindow::on_pushButton_check_clicked()
{
    selectGraphPage(HealthPage);
}
