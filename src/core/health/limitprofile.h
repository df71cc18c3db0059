// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One limit of a profile, on the terms it names, over a band of the sweep (inclusive; the
// whole sweep when a bound is absent): bounds on the magnitude in dB, bounds on the change
// since a reference, and whether the term may be left out of the calibration.
struct Limit
{
    QString term; // as the profile writes it
    bool isKind = false;
    std::optional<double> maxDb;
    std::optional<double> minDb;
    std::optional<double> maxChangeDb; // largest |change of the magnitude| in dB
    std::optional<double> maxChangeDeg; // largest |change of the phase| in degrees
    std::optional<double> maxChangeVectorDb; // largest 20 log10 |z - z_ref|
    std::optional<bool> omissionAllowed; // an all-zero term is "omitted" rather than a failure
    std::optional<double> fromHz;
    std::optional<double> toHz;

    // A display name matches exactly; a kind matches every name that contains it, in any case.
    bool appliesTo(const QString &termName) const;
    bool covers(double frequencyHz) const;
    bool hasLevelBound() const { return maxDb || minDb; }
    bool hasChangeBound() const { return maxChangeDb || maxChangeDeg || maxChangeVectorDb; }
};

// The thresholds of the jump rule (see docs/limit-profiles.md); a profile may set each.
struct JumpRule
{
    // A step is a jump when it stands this many times above the term's own point-to-point
    // variation around it...
    double factor = 6;
    // ...and above these floors, so that a term smooth to the last digit shows no jump.
    double minimumDb = 1;
    double minimumDeg = 20;
    // The phase is judged only where the magnitude varies by less than this from point to
    // point: elsewhere the term is noise and its phase means nothing.
    double phaseNoiseDb = 1;
};

// The limits a calibration is judged against.
struct LimitProfile
{
    QString name;
    QString comment;
    double warnMarginDb = 3;
    QVector<Limit> limits;
    JumpRule jumpRule;
};

// A profile, or the message that says why it was refused.
struct ProfileResult
{
    std::optional<LimitProfile> profile;
    QString error;
};

namespace LimitProfiles {

// The newest `format_version` this program reads; a profile that states a newer one is
// refused with a message that says so.
constexpr int FormatVersion = 1;

// The kinds a limit may name instead of a single term, in lower case.
const QStringList &kinds();

// Reads a profile from its JSON text. Anything wrong refuses the profile as a whole.
ProfileResult parse(const QByteArray &json);

// Reads the profile file `fileName`; the messages start with the file's name.
ProfileResult load(const QString &fileName);

// Reads the profile a choice names: the name of a shipped profile or a file.
ProfileResult loadChoice(const QString &choice);

// The profile that ships with the program for coaxial test sets.
ProfileResult loadDefault();

// The names the command line and the settings use for the shipped profiles, and for none.
extern const QString DefaultName;
extern const QString WaveguideName;
extern const QString NoneName;

} // namespace LimitProfiles
