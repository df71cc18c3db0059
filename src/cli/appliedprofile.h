// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/limitprofile.h"
#include "core/terms/reading.h"
#include "history/historystore.h"

#include <QString>

#include <optional>

// A limit profile as a command that stores readings takes it: the profile, and the hash of
// its file's content that the store keeps beside its name.
struct ChosenProfile
{
    LimitProfile profile;
    QString contentHash;
};

namespace AppliedProfiles {

// The profile that `name` gives ("default" or a file), or the message that refuses it.
std::optional<ChosenProfile> load(const QString &name, QString *error);

// What the profile says about each of the reading's terms and about the whole reading.
AppliedProfile apply(const ChosenProfile &chosen, const Reading &reading);

} // namespace AppliedProfiles
