// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/graphlayout.h"

namespace {
constexpr int GraphsPerPage = 6;
constexpr int RowsPerPage = 2;
constexpr int OnePortTermCount = 3;
} // namespace

QVector<GraphCell> graphCells(int termCount)
{
    QVector<GraphCell> cells;
    for (int position = 0; position < termCount; ++position) {
        // Position 9 lands on page 1 with onPage 3, so column 1 and row 2.
        const int onPage = position % GraphsPerPage;
        GraphCell cell;
        cell.page = position / GraphsPerPage;
        cell.row = 1 + onPage % RowsPerPage;
        cell.column = onPage / RowsPerPage;
        cells.append(cell);
    }
    // The third of three terms is at row 1, column 1, with nothing below it, so it can span both
    // rows.
    if (termCount == OnePortTermCount)
        cells.last().rowSpan = RowsPerPage;
    return cells;
}

bool usesSecondPage(int termCount)
{
    return termCount > GraphsPerPage;
}
