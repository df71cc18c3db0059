// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test and benchmark: the program's remembered settings go to a folder of
// their own that lives as long as the process, so a run never reads the user's settings, never
// changes them, and never sees what an earlier run or a test running beside it left behind.

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

void isolateSettings()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("No temporary folder for the settings: %s", qPrintable(folder.errorString()));
    for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, folder.path());
    // The history that the window stores every reading in, unless a test names another.
    if (qEnvironmentVariableIsEmpty("ERRORTERMS_STORE"))
        qputenv("ERRORTERMS_STORE", QFile::encodeName("sqlite:" + folder.path() + "/history.sqlite"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(isolateSettings)
