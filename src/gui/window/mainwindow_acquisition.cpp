// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: reading the calibration error terms from the instrument.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/charts/errorterm.h"
#include "core/instrument/vnainfo.h"

#include <QCoreApplication>
#include <QTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {
constexpr int ProgressPerCatalogueEntry = 8;
} // namespace

void MainWindow::on_pushButton_Error_Terms_clicked()
{
    setOperationRunning(true);
    acquireErrorTerms();
    setOperationRunning(false);
}

// The reader gathers everything before anything is changed, so that a reading that fails
// half-way leaves the previous one on screen. A lost connection needs no report of its own:
// the log shows it.
void MainWindow::acquireErrorTerms()
{
    ErrorTermReading next;
    const ReadOutcome outcome = ErrorTermReader::read(
        *channel, &next, [this](const ReadProgress &progress) { showReadingProgress(progress); });
    // The reading is over whatever it brought; a message about it must not show a bar still
    // under way behind it.
    ui->progressBar->hide();
    switch (outcome.status) {
    case ReadOutcome::Status::Complete:
        // With no term left to show, the previous reading is worth more than an empty one.
        if (!next.terms.isEmpty())
            applyAcquisition(next);
        if (!next.leftOut.isEmpty())
            reportLeftOut(next);
        break;
    case ReadOutcome::Status::NoCalibration:
        showNoCalibration(next);
        break;
    case ReadOutcome::Status::NoAnswer:
    case ReadOutcome::Status::BadReply:
        reportUnanswered(outcome);
        break;
    case ReadOutcome::Status::ConnectionLost:
        break;
    }
}

// The bar appears once the sweep is in and then follows the catalogue position of each term,
// whether or not earlier entries were skipped.
void MainWindow::showReadingProgress(const ReadProgress &progress)
{
    if (progress.catalogueIndex < 0) {
        ui->progressBar->setValue(0);
        ui->progressBar->show();
        return;
    }
    // A progress bar paints itself at once for a new value, which would hold up the next
    // query by a round trip to the display; painted with the rest of the window, it costs
    // nothing while the instrument works.
    ui->progressBar->setUpdatesEnabled(false);
    ui->progressBar->setValue(ProgressPerCatalogueEntry * (progress.catalogueIndex + 1));
    ui->progressBar->setUpdatesEnabled(true);
}

// Without a calibration there are no terms: the list of terms empties, the graphs of the
// previous reading stay.
void MainWindow::showNoCalibration(const ErrorTermReading &noTerms)
{
    reading = noTerms;
    {
        const QSignalBlocker blocker(ui->comboBox_ET);
        ui->comboBox_ET->clear();
    }
    showCritical(tr("No calibration data.\n\nPlease calibrate your VNA or recall a STATEfile "
                    "with calibration on the VNA software."));
}

// Takes a complete reading over and shows it; the single-graph page is set up once.
void MainWindow::applyAcquisition(const ErrorTermReading &complete)
{
    reading = complete;
    shownReading = complete;
    shownIdentity = identity;
    readingSerial = vnaInfo->values().at(VnaInfo::SerialRow);
    readingTime = QDateTime::currentDateTime();
    checkShownReading();
    // The check and the charts of a long reading are two steps of the event loop, not one
    // that holds the window up for their sum.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    {
        // Filling the list must not pick a term for the single graph by itself.
        const QSignalBlocker blocker(ui->comboBox_ET);
        ui->comboBox_ET->clear();
        for (const TermReading &term : qAsConst(reading.terms))
            ui->comboBox_ET->addItem(term.name);
        ui->comboBox_ET->setCurrentIndex(0);
        if (!singleGraphBuilt) {
            setupSingleGraph();
        } else {
            // The single graph follows the list, which now shows the new reading's first term.
            showSingleTerm(0);
        }
        buildGraphPages();
    }
    markCharts();
    switchPage(1);
    selectGraphPage(0);
    // The history gets the reading once its graphs are on screen.
    QTimer::singleShot(0, this, &MainWindow::storeInHistory);
}

// One warning at the end of a reading for all the terms that could not be used.
void MainWindow::reportLeftOut(const ErrorTermReading &read)
{
    QStringList lines;
    for (const LeftOutTerm &term : read.leftOut)
        lines.append(tr("%1: value %2 is \"%3\", not a number")
                         .arg(term.name)
                         .arg(term.valueNumber)
                         .arg(term.value));
    const QString intro = read.terms.isEmpty()
        ? tr("No term of this reading could be used; the previous reading is still shown.")
        : tr("These terms could not be used and were left out; the others are shown and saved.");
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("%1\n\n%2").arg(intro, lines.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
