// MainWindow operations: the timestamped message log.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/logformat.h"

#include <QTime>

void MainWindow::appendLog(const QString &text)
{
    if (text.isEmpty()) {
        ui->textBrowser_Log->append(text);
        return;
    }
    ui->textBrowser_Log->append(LogFormat::timestampedEntry(QTime::currentTime(), text));
}

void MainWindow::on_pushButtonClear_clicked()
{
    ui->textBrowser_Log->clear();
}
