// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Where the instrument's SCPI server listens, as the user gave it: a host name or address, or
// a VISA socket resource string as engineers paste it ("TCPIP0::192.168.1.5::5025::SOCKET",
// any board number, any letter case), whose port then wins over the one given apart.
struct InstrumentAddress
{
    QString host;
    quint16 port = 0;
    bool fromResource = false;

    // The address in `text` with `port` unless the text names its own; nothing, with a message
    // for the user in `error`, when the text is neither a host nor a socket resource.
    static std::optional<InstrumentAddress> parse(const QString &text, quint16 port,
                                                  QString *error);
};
