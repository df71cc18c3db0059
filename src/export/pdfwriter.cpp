#include "export/pdfwriter.h"

#include "graphs/chartview.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

using namespace QtCharts;

namespace PdfWriter {

namespace {

// Charts are laid out in screen pixels; at the screen's resolution their fonts and pens keep
// the proportions they have on screen. The output is vector graphics either way.
constexpr int ScreenDpi = 96;
// Proportions for a chart whose view was never laid out on screen.
constexpr qreal UnshownHeightPerWidth = 0.6;

// A view that never appeared on screen has had no layout; its chart is laid out across the
// page first so that it does not come out at some arbitrary default size.
void ensureLaidOut(QChartView *view, qreal pageWidth)
{
    if (view->testAttribute(Qt::WA_Resized))
        return;
    QChart *chart = view->chart();
    chart->resize(pageWidth, pageWidth * UnshownHeightPerWidth);
    if (chart->layout())
        chart->layout()->activate();
}

bool renderChart(QPainter *painter, QChartView *view, const QSizeF &page)
{
    if (!view || !view->chart())
        return false;
    ensureLaidOut(view, page.width());
    const QRectF source = view->chart()->geometry();
    if (source.isEmpty())
        return false;
    const qreal scale = std::min(page.width() / source.width(), page.height() / source.height());
    const QRectF target(0, 0, source.width() * scale, source.height() * scale);
    // A large trace is drawn with as much detail as the page has columns, no more.
    const auto chartView = qobject_cast<ChartView *>(view);
    if (chartView)
        chartView->updateDrawnPoints(scale);
    view->scene()->render(painter, target, source, Qt::KeepAspectRatio);
    if (chartView && chartView->isVisible())
        chartView->updateDrawnPoints(chartView->devicePixelRatioF());
    return true;
}

} // namespace

SaveResult save(const QString &fileName, const QVector<QChartView *> &views,
                const std::function<void(int)> &progress)
{
    if (views.isEmpty())
        return SaveResult::nothingToSave();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return SaveResult::notOpened(file);

    QPdfWriter writer(&file);
    writer.setResolution(ScreenDpi);
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        return { false,
                 QCoreApplication::translate("MainWindow", "The PDF could not be started.") };
    }
    const QSizeF page(writer.width(), writer.height());
    for (int i = 0; i < views.size(); ++i) {
        if (i > 0)
            writer.newPage();
        if (!renderChart(&painter, views.at(i), page)) {
            painter.end();
            file.cancelWriting();
            return {
                false,
                QCoreApplication::translate("MainWindow", "Graph %1 could not be drawn.").arg(i + 1)
            };
        }
        if (progress)
            progress(i);
    }
    painter.end();
    return SaveResult::commit(file);
}

} // namespace PdfWriter
