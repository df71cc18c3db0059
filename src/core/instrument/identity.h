// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Who the instrument says it is in its identity reply: maker, model, serial number and
// software version, each without surrounding white space. Missing fields stay empty.
struct InstrumentIdentity
{
    QString maker;
    QString model;
    QString serial;
    QString software;

    static InstrumentIdentity fromReply(const QString &reply);

    bool isEmpty() const;
    // One line for people: "Quorvin Z427, serial 21045123, software 21.1.1".
    QString summary() const;
};
