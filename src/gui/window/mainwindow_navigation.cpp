// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the main pages, the tab strip and the graph-page buttons.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include <iterator>

namespace {

// The values double as indexes of stackedWidget: switchPage compares them with currentIndex(), so
// their order must match the order of the pages there.
enum Page { IntroPage, ErrorTermsPage, SettingsPage, InfoPage };

const QString TabHighlight = QStringLiteral("background-color: #55ff00;");
const QString CaptionHighlight = QStringLiteral("color: #55ff00;font: bold 16px \"Roboto\";");
const QString GraphButtonHighlight = QStringLiteral("color: #000000;background-color: #32D64C;");

void highlightTab(QPushButton *button, QLabel *caption)
{
    // The highlight goes in front of the button's own style, which is kept; switchPage later takes
    // out exactly this text, so both must use the same constant.
    button->setStyleSheet(TabHighlight + button->styleSheet());
    caption->setStyleSheet(CaptionHighlight);
}

} // namespace

// The settings and information pages toggle over the page the user came from: opening one
// records that page (unless coming from the other of the two), opening it again returns.
void MainWindow::switchPage(int page)
{
    // Clearing every tab first leaves at most one highlighted. The information page has no tab
    // here, so none is lit while it shows.
    for (QLabel *caption :
         { ui->label_tab_introo, ui->label_tab_switch_setupp_2, ui->label_tab_ET })
        caption->setStyleSheet(QString());
    for (QPushButton *tab : { ui->pushButton_intro, ui->pushButton_setup, ui->pushButton_ET })
        tab->setStyleSheet(tab->styleSheet().remove(TabHighlight));
    ui->pushButton_back->show();

    const int current = ui->stackedWidget->currentIndex();
    switch (page) {
    case IntroPage:
        ui->pushButton_back->hide();
        ui->stackedWidget->setCurrentWidget(ui->page_intro);
        highlightTab(ui->pushButton_intro, ui->label_tab_introo);
        break;
    case ErrorTermsPage:
        ui->stackedWidget->setCurrentWidget(ui->page_errterms);
        highlightTab(ui->pushButton_ET, ui->label_tab_ET);
        break;
    case SettingsPage:
    case InfoPage:
        // Reached when the open page is asked for again. Opening settings (2) from the error terms
        // (1) stores 1, going on to information (3) keeps 1, and asking for information again
        // returns to 1.
        if (current == page) {
            switchPage(previousPage);
            return;
        }
        // Storing one of these two pages would make the return above lead to the other toggled
        // page, or call itself without end.
        if (current != SettingsPage && current != InfoPage)
            previousPage = current;
        if (page == SettingsPage) {
            ui->stackedWidget->setCurrentWidget(ui->page_settings);
            highlightTab(ui->pushButton_setup, ui->label_tab_switch_setupp_2);
        } else {
            ui->stackedWidget->setCurrentWidget(ui->page_info);
        }
        break;
    default:
        break;
    }
}

void MainWindow::selectGraphPage(int index)
{
    // A button's position here is the index of its page in stackedWidget_ET; an index outside the
    // array leaves all four buttons plain.
    QPushButton *const buttons[]
        = { ui->pushButton_g1, ui->pushButton_g2, ui->pushButton_g3, ui->pushButton_check };
    for (QPushButton *button : buttons)
        button->setStyleSheet(QString());
    ui->stackedWidget_ET->setCurrentIndex(index);
    if (index >= 0 && index < int(std::size(buttons)))
        buttons[index]->setStyleSheet(GraphButtonHighlight);
}

void MainWindow::on_pushButton_intro_clicked()
{
    switchPage(IntroPage);
}

void MainWindow::on_pushButton_ET_clicked()
{
    switchPage(ErrorTermsPage);
}

void MainWindow::on_pushButton_setup_clicked()
{
    switchPage(SettingsPage);
}

void MainWindow::on_pushButton_settings_clicked()
{
    switchPage(SettingsPage);
}

void MainWindow::on_pushButton_info_clicked()
{
    switchPage(InfoPage);
}

void MainWindow::on_pushButton_back_clicked()
{
    const int current = ui->stackedWidget->currentIndex();
    // On the settings or information page, passing the current page sets off the toggle in
    // switchPage, which leads back to previousPage.
    switchPage(current == ErrorTermsPage ? IntroPage : current);
}

void MainWindow::on_pushButton_g1_clicked()
{
    selectGraphPage(0);
}

void MainWindow::on_pushButton_g2_clicked()
{
    selectGraphPage(1);
}

void MainWindow::on_pushButton_g3_clicked()
{
    selectGraphPage(2);
}
