// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QString>

// The one store of what the program remembers between runs. It names the organization and the
// application itself, so the window, the command line and the tests read and write the same
// file (~/.config/Quorvin/error-terms.conf) whatever QCoreApplication was told. Construct one
// where a value is read or written; instances share what they hold.
class Settings : public QSettings
{
public:
    explicit Settings(QObject *parent = nullptr);

    static const QString Organization;
    static const QString Application;
};

// The keys, one group per subsystem, so that two parts never share a key by accident.
namespace SettingsKey {
inline const QString Host = QStringLiteral("connection/host");
inline const QString Port = QStringLiteral("connection/port");
inline const QString WindowGeometry = QStringLiteral("window/geometry");
inline const QString WindowPage = QStringLiteral("window/page");
inline const QString SaveFolder = QStringLiteral("export/folder");
// The history's store address, and whether the window stores its readings.
inline const QString HistoryStore = QStringLiteral("history/store");
inline const QString HistoryStoring = QStringLiteral("history/storing");
} // namespace SettingsKey
