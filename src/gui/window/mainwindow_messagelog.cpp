// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the timestamped message log.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/log/logview.h"

void MainWindow::appendLog(const QString &text)
{
    logView->append(text);
}

void MainWindow::on_pushButtonClear_clicked()
{
    logView->clear();
}
