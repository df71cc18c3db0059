// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/window/mainwindow.h"
#include "cli/commandline.h"

#include <QApplication>

// Without arguments the window; with them a subcommand that needs no display.
int main(int argc, char *argv[])
{
    if (argc > 1)
        return CommandLine::run(argc, argv);
    // Icons and pictures take the screen's pixel density instead of being blown up on a
    // scaled desktop.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    // Ties the window to its desktop entry, for the icon and the name that the desktop shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvin.errorterms"));
    MainWindow window;
    window.show();
    return application.exec();
}
