// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

// A chart's place on one of the two six-graph pages.
struct GraphCell
{
    int page = 0;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// Where the charts of the acquired terms go, by their number: columns of two, port 1 (or the
// forward direction) above port 2, six to a page and row 0 left empty. A one-port's third term
// takes its column's full height.
QVector<GraphCell> graphCells(int termCount);

// Whether the second six-graph page holds any chart.
bool usesSecondPage(int termCount);
