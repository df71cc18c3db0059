// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the timestamped message log.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/logview.h"

void MainWindow::appendLog(const QString &text)
{
    logView->append(text);
}

void MainWindow::on_pushButtonClear_clicked()
{
    logView->clear();
}
