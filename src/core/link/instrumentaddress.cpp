// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/instrumentaddress.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// InstrumentAddress is not a QObject and has no tr() of its own, so the translation context is
// named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("InstrumentAddress", text);
}

} // namespace

// `error` must point to a string; it is written only when nothing is returned.
std::optional<InstrumentAddress> InstrumentAddress::parse(const QString &text, quint16 port,
                                                          QString *error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *error = tr("No host was given.");
        return std::nullopt;
    }
    // VISA resources begin with their interface type; anything else is a host, an IPv6
    // address with its colons included.
    static const QRegularExpression visa(QStringLiteral("^(TCPIP|GPIB|ASRL|USB|VXI|PXI)\\d*::"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The interface word must come before the first "::", so "::1" passes as a host.
    if (!visa.match(trimmed).hasMatch()) {
        if (trimmed.contains(QRegularExpression(QStringLiteral("\\s")))) {
            *error = tr("\"%1\" is not a host name or address.").arg(trimmed);
            return std::nullopt;
        }
        return InstrumentAddress { trimmed, port, false };
    }

    // The host part excludes colons, so each "::" can only be a separator. A resource of another
    // kind, such as "TCPIP::host::INSTR", does not match and is reported below.
    static const QRegularExpression resource(
        QStringLiteral("^TCPIP\\d*::([^:\\s]+)::(\\d+)::SOCKET$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = resource.match(trimmed);
    if (!match.hasMatch()) {
        *error = tr("\"%1\" is not a VISA socket resource such as "
                    "TCPIP0::192.168.1.5::5025::SOCKET.")
                     .arg(trimmed);
        return std::nullopt;
    }
    bool ok = false;
    const uint resourcePort = match.captured(2).toUInt(&ok);
    // toUInt() fails on digits too large for a uint, so these are reported as well. The range must
    // be checked before the cast to quint16, which would turn 65536 into 0.
    if (!ok || resourcePort == 0 || resourcePort > 65535) {
        *error = tr("The port %1 of \"%2\" is not between 1 and 65535.")
                     .arg(match.captured(2), trimmed);
        return std::nullopt;
    }
    return InstrumentAddress { match.captured(1), quint16(resourcePort), true };
}
