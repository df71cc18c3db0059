// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/limitprofile.h"
#include "core/health/termseries.h"

#include <QString>
#include <QVector>

#include <optional>

// What a reading is checked against, as the user chose it: a limit profile (the shipped
// default unless the user says otherwise) and an optional reference. The window and the
// command line keep their choice in this one value.
struct CheckSetup
{
    // "none", the name of a shipped profile ("default", "waveguide") or a profile file.
    QString profileChoice;
    std::optional<LimitProfile> profile;
    std::optional<QVector<TermSeries>> reference;
    QString referenceName;

    // The setup with the shipped default profile.
    static CheckSetup withDefaultProfile();

    // Take the profile a choice names ("" and "none" for none). When it is refused the setup
    // stays as it was and `error` says why.
    bool chooseProfile(const QString &choice, QString *error);
    // Take an error-terms CSV file as the reference ("" for none), or keep the setup and say why.
    bool chooseReference(const QString &fileName, QString *error);
};
