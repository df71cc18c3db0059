// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: what the window remembers between runs.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/settings/settings.h"

namespace {

enum Page { IntroPage, ErrorTermsPage, SettingsPage, InfoPage };

} // namespace

// Without settings (a first start) nothing changes and the window is as the form made it.
void MainWindow::restoreSettings()
{
    const Settings settings;
    if (settings.contains(SettingsKey::Host))
        ui->lineEdit_Ip->setText(settings.value(SettingsKey::Host).toString());
    bool portValid = false;
    const int port = settings.value(SettingsKey::Port).toInt(&portValid);
    // The spin box would clamp a value out of range to a port nobody typed.
    if (portValid && port >= ui->spinBox_Port->minimum() && port <= ui->spinBox_Port->maximum())
        ui->spinBox_Port->setValue(port);
    restoreGeometry(settings.value(SettingsKey::WindowGeometry).toByteArray());

    // The error-term page is not brought back: its charts belong to a reading of the last run.
    const int page = settings.value(SettingsKey::WindowPage, IntroPage).toInt();
    if (page == SettingsPage || page == InfoPage)
        switchPage(page);
}

void MainWindow::saveSettings() const
{
    Settings settings;
    settings.setValue(SettingsKey::Host, ui->lineEdit_Ip->text());
    settings.setValue(SettingsKey::Port, ui->spinBox_Port->value());
    settings.setValue(SettingsKey::WindowGeometry, saveGeometry());
    settings.setValue(SettingsKey::WindowPage, ui->stackedWidget->currentIndex());
}
