// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/pdf/pdfwriter.h"

#include "gui/charts/chartview.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetricsF>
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
    // A page 700 units wide gives a chart of 700 by 420.
    chart->resize(pageWidth, pageWidth * UnshownHeightPerWidth);
    // Activating the layout places the plot area and axes now; otherwise that would wait for the
    // event loop, and the chart is rendered right after this call.
    if (chart->layout())
        chart->layout()->activate();
}

// Returns false for a missing view, a view without a chart or a chart of no size; save() then
// gives up the whole file.
bool renderChart(QPainter *painter, QChartView *view, const QSizeF &page)
{
    if (!view || !view->chart())
        return false;
    ensureLaidOut(view, page.width());
    // Read only after ensureLaidOut(), which may have changed the geometry.
    const QRectF source = view->chart()->geometry();
    if (source.isEmpty())
        return false;
    // The smaller ratio keeps the whole chart on the page. A 1000 by 500 chart on a 700 by 1000
    // page has ratios 0.7 and 2, so it is drawn 700 by 350 from the top left corner.
    const qreal scale = std::min(page.width() / source.width(), page.height() / source.height());
    const QRectF target(0, 0, source.width() * scale, source.height() * scale);
    // A large trace is drawn with as much detail as the page has columns, no more.
    const auto chartView = qobject_cast<ChartView *>(view);
    if (chartView)
        chartView->updateDrawnPoints(scale);
    view->scene()->render(painter, target, source, Qt::KeepAspectRatio);
    // A view on screen gets its detail back for the screen's pixel ratio; a hidden one keeps the
    // page's.
    if (chartView && chartView->isVisible())
        chartView->updateDrawnPoints(chartView->devicePixelRatioF());
    return true;
}

void drawCoverPage(QPainter *painter, const PdfCoverPage &cover, const QSizeF &page)
{
    painter->save();
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(24);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::black);
    qreal y = 0;
    // Uses the font set on the painter at the time of the call and moves y on, so the font has to
    // be set before each group of lines.
    const auto writeLine = [&](const QString &text) {
        const qreal height = QFontMetricsF(painter->font()).lineSpacing();
        painter->drawText(QRectF(0, y, page.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                          text);
        y += height;
    };
    writeLine(cover.title);
    y += 8;
    font.setPixelSize(14);
    font.setBold(false);
    painter->setFont(font);
    for (const QString &line : cover.lines)
        writeLine(line);
    y += 12;

    // Columns as wide as their widest text, the spare width shared out evenly.
    font.setPixelSize(12);
    const QFont bold = [&font] {
        QFont heading = font;
        heading.setBold(true);
        return heading;
    }();
    // Body cells are measured in the bold heading font too, so one set of widths serves both kinds
    // of row.
    const QFontMetricsF metrics(bold);
    const qreal padding = 6;
    QVector<qreal> widths(cover.columns.size(), 0);
    for (int c = 0; c < cover.columns.size(); ++c) {
        widths[c] = metrics.horizontalAdvance(cover.columns.at(c));
        // value() gives an empty string past the end, so a row may have fewer cells than there are
        // columns.
        for (const QStringList &row : cover.rows)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(row.value(c)));
        widths[c] += 2 * padding;
    }
    qreal total = 0;
    for (qreal width : widths)
        total += width;
    // One factor stretches or shrinks all columns to fill the page: widths of 100 and 300 on a
    // page of 800 become 200 and 600. Without columns the total is 0, and the factor of 1 avoids
    // the division.
    const qreal scale = total > 0 ? page.width() / total : 1;
    const qreal rowHeight = metrics.lineSpacing() + 8;
    // The fill comes before the line and the text, which would otherwise be covered. A mark is
    // inset by one unit, so it leaves the line of the row above visible.
    const auto drawRow = [&](const QStringList &cells, const QColor &mark, bool heading) {
        qreal x = 0;
        painter->setFont(heading ? bold : font);
        for (int c = 0; c < widths.size(); ++c) {
            const QRectF cell(x, y, widths.at(c) * scale, rowHeight);
            if (heading)
                painter->fillRect(cell, QColor(0xE4, 0xE4, 0xEA));
            else if (c == cover.markedColumn && mark.isValid())
                painter->fillRect(cell.adjusted(1, 1, -1, -1), mark);
            painter->setPen(QColor(0xB0, 0xB0, 0xB8));
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());
            painter->setPen(Qt::black);
            painter->drawText(cell.adjusted(padding, 0, -padding, 0),
                              Qt::AlignLeft | Qt::AlignVCenter, cells.value(c));
            x += cell.width();
        }
        y += rowHeight;
    };
    drawRow(cover.columns, QColor(), true);
    // A row beyond the end of `marks` gets an invalid colour and so stays unmarked.
    for (int r = 0; r < cover.rows.size(); ++r)
        drawRow(cover.rows.at(r), cover.marks.value(r), false);

    y += 12;
    font.setPixelSize(14);
    // drawRow() left its 12 pixel font on the painter.
    painter->setFont(font);
    for (const QString &line : cover.footer)
        writeLine(line);
    painter->restore();
}

} // namespace

SaveResult save(const QString &fileName, const QVector<QChartView *> &views,
                const std::function<void(int)> &progress, const std::optional<PdfCoverPage> &cover)
{
    if (views.isEmpty())
        return SaveResult::nothingToSave();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // below leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return SaveResult::notOpened(file);

    QPdfWriter writer(&file);
    // Set before the page is measured, as width() and height() count in units of this resolution.
    writer.setResolution(ScreenDpi);
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        return { false,
                 QCoreApplication::translate("MainWindow", "The PDF could not be started.") };
    }
    const QSizeF page(writer.width(), writer.height());
    if (cover) {
        drawCoverPage(&painter, *cover, page);
        // The writer starts with a page already open, so a break is added only between pages: a
        // cover and three charts make four pages.
        writer.newPage();
    }
    for (int i = 0; i < views.size(); ++i) {
        if (i > 0)
            writer.newPage();
        if (!renderChart(&painter, views.at(i), page)) {
            // The painter still writes to the file, so it ends before the writing is cancelled.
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
    // Ending the painter writes the closing part of the PDF, which has to be in the file before
    // the commit.
    painter.end();
    return SaveResult::commit(file);
}

} // namespace PdfWriter
