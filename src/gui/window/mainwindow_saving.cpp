// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: saving the error-term data as CSV and Touchstone, the graphs as PDF.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/log/logformat.h"
#include "core/settings/settings.h"
#include "gui/charts/errorterm.h"
#include "core/files/csvwriter.h"
#include "gui/pdf/pdfwriter.h"
#include "core/files/savename.h"
#include "core/files/touchstonewriter.h"
#include "gui/charts/chartview.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWindow>

namespace {
constexpr int ProgressPerTerm = 9;

// The folder a save dialog opens in: the one used last, else the user's documents.
QString saveFolder()
{
    const QString remembered = Settings().value(SettingsKey::SaveFolder).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
} // namespace

void MainWindow::on_pushButton_saveCSV_clicked()
{
    const QString fileName
        = askSaveFileName(tr("Address For CSV File (*.csv);;All Files (*)"), QStringLiteral("csv"));
    if (!fileName.isEmpty())
        qDebug() << (writeCsv(fileName) ? "Data written to CSV successfully."
                                        : "Failure to write CSV.");
}

void MainWindow::on_pushButton_savePDF_clicked()
{
    const QString fileName
        = askSaveFileName(tr("Address For PDF File (*.pdf);;All Files (*)"), QStringLiteral("pdf"));
    if (!fileName.isEmpty())
        qWarning() << (writePdf(fileName) ? "Success!" : "Failure!");
}

void MainWindow::on_pushButton_saveTouchstone_clicked()
{
    QFileDialog dialog(nullptr, tr("Choose a Folder for the Touchstone Files"), saveFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.winId();
    if (QWindow *handle = dialog.windowHandle())
        handle->setTransientParent(windowHandle());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().constFirst();
    Settings().setValue(SettingsKey::SaveFolder, folder);
    writeTouchstone(folder);
}

bool MainWindow::writeTouchstone(const QString &folder)
{
    return finishSave(
        folder,
        TouchstoneWriter::save(folder, shownReading, shownIdentity, nullptr, progressReporter()));
}

bool MainWindow::writeCsv(const QString &fileName)
{
    QVector<CsvBlock> blocks;
    for (const auto &term : graphs)
        blocks.append({ term->title(), &term->data() });
    return finishSave(fileName, CsvWriter::save(fileName, blocks, progressReporter()));
}

bool MainWindow::writePdf(const QString &fileName)
{
    QVector<QtCharts::QChartView *> views;
    for (const auto &term : graphs)
        views.append(term->chartView());
    return finishSave(fileName,
                      PdfWriter::save(fileName, views, progressReporter(), healthCoverPage()));
}

// The dialog has no parent widget: a child would take on the window's dark style sheet, which
// does not cover a file dialog's widgets and leaves it half dark and hard to read. Without it the
// dialog looks as the platform's dialogs do, and still stays above the window.
QString MainWindow::askSaveFileName(const QString &filter, const QString &suffix)
{
    QFileDialog dialog(nullptr, tr("Enter Save Address"), saveFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a name typed without an extension, before the dialog asks about overwriting.
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(SaveName::proposed(readingSerial, readingTime, suffix));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.winId();
    if (QWindow *handle = dialog.windowHandle())
        handle->setTransientParent(windowHandle());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString fileName = dialog.selectedFiles().constFirst();
    Settings().setValue(SettingsKey::SaveFolder, QFileInfo(fileName).absolutePath());
    return fileName;
}

// Shows the progress bar for a save and returns what moves it along.
std::function<void(int)> MainWindow::progressReporter()
{
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    return [this](int index) {
        ui->progressBar->setValue(ProgressPerTerm * index);
        // The save does not return to the event loop until it is done.
        ui->progressBar->repaint();
    };
}

// Tells the user where the file went, or what went wrong.
bool MainWindow::finishSave(const QString &fileName, const SaveResult &result)
{
    ui->progressBar->hide();
    if (!result.ok) {
        showCritical(tr("Saving \"%1\" failed.\n\n%2")
                         .arg(QDir::toNativeSeparators(fileName), result.error));
        return false;
    }
    const QString saved = tr("Saved %1").arg(QDir::toNativeSeparators(fileName));
    appendLog(LogFormat::coloured(QStringLiteral("Light Green"), saved));
    QString notice = saved;
    if (!reading.leftOut.isEmpty()) {
        // The file holds the usable terms only; say which are not in it.
        QStringList names;
        for (const LeftOutTerm &term : qAsConst(reading.leftOut))
            names.append(term.name);
        const QString leftOut = tr("Terms left out: %1").arg(names.join(QStringLiteral(", ")));
        appendLog(LogFormat::coloured(QStringLiteral("Orange"), leftOut));
        notice += QStringLiteral(" \u2014 ") + leftOut;
    }
    showNotice(notice);
    return true;
}
