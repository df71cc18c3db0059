#pragma once

#include "export/saveresult.h"

#include <QVector>

#include <functional>

namespace QtCharts {
class QChartView;
}

// The charts as a PDF file, one A4 page each, drawn as vector graphics the way the views show
// them (zoom, pan, kept callouts), scaled uniformly to the page width.
namespace PdfWriter {

// An existing file is replaced only when every chart was written; without charts nothing is
// written. `progress` is told the
// index of each chart written.
SaveResult save(const QString &fileName, const QVector<QtCharts::QChartView *> &views,
                const std::function<void(int)> &progress = {});

} // namespace PdfWriter
