// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSaveFile;

// How saving a file ended; `error` tells the user what failed.
struct SaveResult
{
    bool ok = false;
    QString error;
    // The file could not even be created, as opposed to written.
    bool notCreated = false;

    // The outcome of a save asked for before there is anything to save; no file is touched.
    static SaveResult nothingToSave();
    // The outcome of a file that could not be opened for writing.
    static SaveResult notOpened(const QSaveFile &file);
    // Replaces the target with what was written, or reports the write error that prevented it.
    static SaveResult commit(QSaveFile &file);
};
