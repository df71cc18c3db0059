// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/saveresult.h"

#include <QColor>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace QtCharts {
class QChartView;
}

// A page of text before the charts: a title, lines under it, a table and lines after it. The
// cells of `markedColumn` are drawn on their row's colour in `marks`, where it is valid.
struct PdfCoverPage
{
    QString title;
    QStringList lines;
    QStringList columns;
    QVector<QStringList> rows;
    int markedColumn = -1;
    QVector<QColor> marks;
    QStringList footer;
};

// The charts as a PDF file, one A4 page each, drawn as vector graphics the way the views show
// them (zoom, pan, kept callouts), scaled uniformly to the page width.
namespace PdfWriter {

// An existing file is replaced only when every chart was written; without charts nothing is
// written. `progress` is told the
// index of each chart written.
SaveResult save(const QString &fileName, const QVector<QtCharts::QChartView *> &views,
                const std::function<void(int)> &progress = {},
                const std::optional<PdfCoverPage> &cover = std::nullopt);

} // namespace PdfWriter
