// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/saveresult.h"

#include <QCoreApplication>
#include <QSaveFile>

// Builds the outcomes that the writers return, each failure with a translated message. notOpened()
// alone sets the third field, notCreated; the other failures leave it false.
SaveResult SaveResult::nothingToSave()
{
    return { false,
             QCoreApplication::translate("MainWindow",
                                         "There is nothing to save yet: read the error terms "
                                         "first.") };
}

SaveResult SaveResult::notOpened(const QSaveFile &file)
{
    return { false,
             QCoreApplication::translate("MainWindow",
                                         "The file could not be opened for writing: %1")
                 .arg(file.errorString()),
             true };
}

SaveResult SaveResult::commit(QSaveFile &file)
{
    // The temporary file takes the target's place here. A write error met earlier makes this fail
    // too, and the old file stays.
    if (file.commit())
        return { true, {} };
    return { false,
             QCoreApplication::translate("MainWindow", "The file could not be written: %1")
                 .arg(file.errorString()) };
}
