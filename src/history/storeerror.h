// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why the store could not do what it was asked; the message names the store (without any
// password) and the cause. Front ends map the kind onto what their user sees.
struct StoreError
{
    enum class Kind {
        None,
        Address, // the address does not parse
        Damaged, // not a history, or a file that is not a database
        NewerSchema, // written by a newer version of the program; left untouched
        UnknownId, // no reading with that id, or an instrument that is not unique
        Unreachable, // cannot be opened or reached: missing, refused, server down
        WriteFailed, // reachable but not writable: locked, full, read-only, permission
    };

    Kind kind = Kind::None;
    QString message;

    explicit operator bool() const { return kind != Kind::None; }
};
