// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One limit of a profile: an upper or lower bound in dB, or both, on the terms it names, over
// a band of the sweep (inclusive; the whole sweep when a bound is absent).
struct Limit
{
    QString term; // as the profile writes it
    bool isKind = false;
    std::optional<double> maxDb;
    std::optional<double> minDb;
    std::optional<double> fromHz;
    std::optional<double> toHz;

    // A display name matches exactly; a kind matches every name that contains it, in any case.
    bool appliesTo(const QString &termName) const;
    bool covers(double frequencyHz) const;
};

// The limits a calibration is judged against.
struct LimitProfile
{
    QString name;
    QString comment;
    double warnMarginDb = 3;
    QVector<Limit> limits;
};

// A profile, or the message that says why it was refused.
struct ProfileResult
{
    std::optional<LimitProfile> profile;
    QString error;
};

namespace LimitProfiles {

// The kinds a limit may name instead of a single term, in lower case.
const QStringList &kinds();

// Reads a profile from its JSON text. Anything wrong refuses the profile as a whole.
ProfileResult parse(const QByteArray &json);

// Reads the profile file `fileName`; the messages start with the file's name.
ProfileResult load(const QString &fileName);

// The profile that ships with the program.
ProfileResult loadDefault();

// The name the command line and the settings use for the shipped profile.
extern const QString DefaultName;

} // namespace LimitProfiles
