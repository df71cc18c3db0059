// MainWindow operations: reading the calibration error terms from the instrument.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "data/calibration.h"
#include "data/errorterm.h"
#include "data/vnainfo.h"

#include <QSignalBlocker>

namespace {
const QStringList FrequencyQueries { QStringLiteral("SENS:FREQ:STAR?"),
                                     QStringLiteral("SENS:FREQ:STOP?"),
                                     QStringLiteral("SENS1:FREQ:DATA?") };
constexpr int ProgressPerCatalogueEntry = 8;
} // namespace

void MainWindow::on_pushButton_Error_Terms_clicked()
{
    setOperationRunning(true);
    acquireErrorTerms();
    ui->progressBar->hide();
    setOperationRunning(false);
}

// Everything is read before anything is changed, so that a reading that fails half-way
// leaves the previous one on screen.
void MainWindow::acquireErrorTerms()
{
    catalogue = errorTermCatalogue();
    Acquisition acquisition;
    if (!readFrequencyReplies(&acquisition))
        return;
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    if (!readCalibrationState(&acquisition))
        return;
    if (Calibration::isOff(acquisition.calibrationState)) {
        showNoCalibration(acquisition);
        return;
    }
    if (readTerms(&acquisition))
        applyAcquisition(acquisition);
}

bool MainWindow::readFrequencyReplies(Acquisition *acquisition)
{
    for (const QString &query : FrequencyQueries) {
        QString reply;
        if (!queryOrReport(query, &reply))
            return false;
        acquisition->frequencyReplies.append(reply);
    }
    return true;
}

bool MainWindow::readCalibrationState(Acquisition *acquisition)
{
    QString reply;
    if (!queryOrReport(Calibration::InfoQuery, &reply))
        return false;
    acquisition->calibrationState = Calibration::stateFromReply(reply);
    return true;
}

// Reads the terms the calibration provides. The progress follows the catalogue position,
// whether or not earlier entries were skipped.
bool MainWindow::readTerms(Acquisition *acquisition)
{
    for (int index : Calibration::termsToRead(acquisition->calibrationState)) {
        QString reply;
        if (!queryOrReport(catalogue.at(index).first, &reply))
            return false;
        acquisition->termReplies.append(reply);
        acquisition->termNames.append(catalogue.at(index).second);
        ui->progressBar->setValue(ProgressPerCatalogueEntry * (index + 1));
    }
    return true;
}

// Without a calibration there are no terms: the list of terms empties, the graphs of the
// previous reading stay.
void MainWindow::showNoCalibration(const Acquisition &acquisition)
{
    frequencyReplies = acquisition.frequencyReplies;
    calibrationState = acquisition.calibrationState;
    termReplies.clear();
    {
        const QSignalBlocker blocker(ui->comboBox_ET);
        ui->comboBox_ET->clear();
    }
    showCritical(tr("No calibration data.\n\nPlease calibrate your VNA or recall a STATEfile "
                    "with calibration on the VNA software."));
}

// Takes a complete reading over and shows it; the single-graph page is set up once.
void MainWindow::applyAcquisition(const Acquisition &acquisition)
{
    frequencyReplies = acquisition.frequencyReplies;
    calibrationState = acquisition.calibrationState;
    termReplies = acquisition.termReplies;
    readingSerial = vnaInfo->values().at(VnaInfo::SerialRow);
    readingTime = QDateTime::currentDateTime();
    {
        // Filling the list must not pick a term for the single graph by itself.
        const QSignalBlocker blocker(ui->comboBox_ET);
        ui->comboBox_ET->clear();
        ui->comboBox_ET->addItems(acquisition.termNames);
        ui->comboBox_ET->setCurrentIndex(0);
        if (!singleGraphBuilt) {
            singleTerm = std::make_unique<ErrorTerm>(frequencyReplies);
            setupSingleGraph();
        } else {
            // The single graph follows the list, which now shows the new reading's first term.
            showSingleTerm(0);
        }
        buildGraphPages();
    }
    updateHealth();
    switchPage(1);
    selectGraphPage(0);
}
