// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the keyboard shortcuts of the main actions and the About box.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QShortcut>

namespace {

// A shortcut presses its button, so that it does just what a click does, and nothing while the
// button cannot be used. Space and the arrow keys are left to the charts.
void pressOnShortcut(const QKeySequence &keys, QPushButton *button, QWidget *window)
{
    // The window owns the shortcut and deletes it when it goes. The button is the context of the
    // connection, so a button destroyed earlier takes the connection with it and the lambda never
    // uses a dead pointer.
    auto *shortcut = new QShortcut(keys, window);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

} // namespace

// Needs the form's buttons to exist already, since their pointers are copied into the table here.
// Run it once: a second run would bind each key sequence twice in the same window, and Qt then
// reports the key as ambiguous instead of emitting activated, so no button would be pressed.
void MainWindow::setupShortcuts()
{
    // The table can be local because pressOnShortcut copies the keys and the pointer out of each
    // row. A key sequence added here must not repeat another row or Escape, for the same reason of
    // ambiguity.
    const struct
    {
        QKeySequence keys;
        QPushButton *button;
    } shortcuts[] = {
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), ui->pushButton_Connect },
        { QKeySequence(Qt::CTRL | Qt::Key_R), ui->pushButton_Error_Terms },
        { QKeySequence(Qt::CTRL | Qt::Key_S), ui->pushButton_saveCSV },
        { QKeySequence(Qt::CTRL | Qt::Key_P), ui->pushButton_savePDF },
        { QKeySequence(Qt::CTRL | Qt::Key_L), ui->pushButtonClear },
        { QKeySequence(Qt::Key_F1), ui->pushButton_info },
        { QKeySequence(Qt::CTRL | Qt::Key_Comma), ui->pushButton_settings },
        { QKeySequence(Qt::ALT | Qt::Key_1), ui->pushButton_intro },
        { QKeySequence(Qt::ALT | Qt::Key_2), ui->pushButton_setup },
        { QKeySequence(Qt::ALT | Qt::Key_3), ui->pushButton_ET },
        { QKeySequence(Qt::CTRL | Qt::Key_1), ui->pushButton_g1 },
        { QKeySequence(Qt::CTRL | Qt::Key_2), ui->pushButton_g2 },
        { QKeySequence(Qt::CTRL | Qt::Key_3), ui->pushButton_g3 },
        { QKeySequence(Qt::CTRL | Qt::Key_4), ui->pushButton_check },
    };
    for (const auto &shortcut : shortcuts)
        pressOnShortcut(shortcut.keys, shortcut.button, this);

    // BACK is hidden on the introduction page, where there is nothing to go back to.
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Tests visibility where the other shortcuts test isEnabled, because BACK is hidden rather
    // than disabled. A disabled button needs no test of its own, as click() does nothing on it.
    connect(back, &QShortcut::activated, this, [this] {
        if (ui->pushButton_back->isVisible())
            ui->pushButton_back->click();
    });
}

// Adds the button to the form's information page in code, so the form must be set up first. Each
// call would add one more button to the same grid cell.
void MainWindow::addAboutButton()
{
    auto *about = new QPushButton(tr("About"), ui->page_info);
    about->setObjectName(QStringLiteral("pushButton_about"));
    about->setToolTip(tr("Show the version and the licence of this program"));
    // The alignment keeps the button at its own size on the right; without it the layout would
    // stretch the button over the cell.
    ui->gridLayout_3->addWidget(about, 1, 0, Qt::AlignRight);
    connect(about, &QPushButton::clicked, this, &MainWindow::showAbout);
}

void MainWindow::showAbout()
{
    // %1 is the program's version and %2 the version of the Qt library loaded at run time, which
    // can differ from the one built against. Both go into one arg() call, so a percent sign in the
    // first value is not taken for a marker. A translation has to keep both markers.
    const QString text
        = tr("<h3>Quorvin Error Terms %1</h3>"
             "<p>Reads the calibration error terms of a vector network analyzer through its "
             "SCPI socket server and plots them.</p>"
             "<p>Copyright \u00a9 2026 Quorvin.</p>"
             "<p>This program is free software: you can redistribute it and/or modify it under "
             "the terms of the GNU General Public License as published by the Free Software "
             "Foundation, either version 3 of the License, or (at your option) any later "
             "version. It is distributed in the hope that it will be useful, but WITHOUT ANY "
             "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
             "PARTICULAR PURPOSE. See the GNU General Public License for more details: "
             "<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">"
             "https://www.gnu.org/licenses/gpl-3.0.html</a>.</p>"
             "<p>It uses Qt %2 and Qt Charts, the latter under the GNU General Public License "
             "version 3.</p>")
              .arg(QStringLiteral(ERRORTERMS_VERSION), QString::fromLatin1(qVersion()));
    QMessageBox box(QMessageBox::NoIcon, tr("About Quorvin Error Terms"), text, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("aboutBox"));
    // Set outright so that the heading and the link do not depend on Qt guessing the format from
    // the text.
    box.setTextFormat(Qt::RichText);
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    // Blocks in an event loop of its own until the box is closed, which is why the box can live on
    // the stack.
    box.exec();
}
