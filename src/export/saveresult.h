#pragma once

#include <QString>

// How saving a file ended; `error` tells the user what failed.
struct SaveResult
{
    bool ok = false;
    QString error;
};
