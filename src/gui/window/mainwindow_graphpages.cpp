// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: laying the error-term charts out on the graph pages and showing the
// chosen term on the single-graph page.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/charts/errorterm.h"
#include "gui/charts/chartview.h"
#include "gui/charts/graphlayout.h"

#include <QDebug>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

void replaceLayout(QWidget *page, QLayout *layout)
{
    delete page->layout();
    page->setLayout(layout);
}

} // namespace

// A reading with as many terms as the last one refreshes the charts in place; otherwise the
// terms and their charts are made anew and laid out by their number.
void MainWindow::buildGraphPages()
{
    const int count = reading.terms.size();
    if (count == 0)
        return;
    if (graphPagesBuilt && int(graphs.size()) == count) {
        for (int i = 0; i < count; ++i)
            graphs[i]->update(reading.terms.at(i).data, ui->comboBox_ET->itemText(i));
        return;
    }

    graphs.clear();
    for (int i = 0; i < count; ++i) {
        auto term
            = std::make_unique<ErrorTerm>(reading.terms.at(i).data, ui->comboBox_ET->itemText(i));
        term->setAnimated(false);
        graphs.push_back(std::move(term));
    }

    QGridLayout *pages[] = { new QGridLayout, new QGridLayout };
    const QVector<GraphCell> cells = graphCells(count);
    for (int i = 0; i < count; ++i) {
        const GraphCell &cell = cells.at(i);
        pages[cell.page]->addWidget(graphs[i]->chartView(), cell.row, cell.column, cell.rowSpan,
                                    cell.columnSpan);
    }
    const bool secondPage = usesSecondPage(count);
    ui->pushButton_g2->setVisible(secondPage);
    replaceLayout(ui->page_first6, pages[0]);
    if (secondPage)
        replaceLayout(ui->page_next6, pages[1]);
    else
        delete pages[1];
    graphPagesBuilt = 1;
}

void MainWindow::setupSingleGraph()
{
    if (reading.terms.isEmpty())
        return;
    singleTerm
        = std::make_unique<ErrorTerm>(reading.terms.first().data, ui->comboBox_ET->itemText(0));
    singleTerm->chartView()->setStyleSheet(QStringLiteral("min-height: 260px;"));

    auto *layout = new QVBoxLayout;
    layout->addWidget(singleTerm->chartView());
    replaceLayout(ui->page_singleG, layout);
    singleGraphBuilt = 1;
}

bool MainWindow::showSingleTerm(int index)
{
    if (index < 0 || index >= reading.terms.size() || !singleTerm)
        return false;
    singleTerm->update(reading.terms.at(index).data, ui->comboBox_ET->itemText(index));
    markSingleGraph();
    return true;
}

void MainWindow::on_comboBox_ET_currentTextChanged(const QString &)
{
    const int index = ui->comboBox_ET->currentIndex();
    if (!showSingleTerm(index))
        return;
    selectGraphPage(2);
    qDebug() << index;
}
