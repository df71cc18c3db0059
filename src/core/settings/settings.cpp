// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settings.h"

// Both names are handed to QSettings explicitly, so no Settings may be constructed before these
// constants are initialised at start-up.
const QString Settings::Organization = QStringLiteral("Quorvin");
const QString Settings::Application = QStringLiteral("error-terms");

Settings::Settings(QObject *parent)
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, Organization, Application, parent)
{ }
