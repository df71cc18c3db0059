// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/checksetup.h"

#include "core/files/csvreader.h"

// Changes the profile and the reference of a setup in whole steps. Both choose methods load into a
// local value first and assign the value and its name together only after success, so a refusal
// leaves the old pair in place.
CheckSetup CheckSetup::withDefaultProfile()
{
    CheckSetup setup;
    QString ignored;
    // The shipped profile is part of the program: it always loads.
    setup.chooseProfile(LimitProfiles::DefaultName, &ignored);
    return setup;
}

bool CheckSetup::chooseProfile(const QString &choice, QString *error)
{
    if (choice.isEmpty() || choice == LimitProfiles::NoneName) {
        profile.reset();
        // An empty choice is stored as the "none" name too.
        profileChoice = LimitProfiles::NoneName;
        return true;
    }
    const ProfileResult result = LimitProfiles::loadChoice(choice);
    if (!result.profile) {
        *error = result.error;
        return false;
    }
    profile = result.profile;
    profileChoice = choice;
    return true;
}

bool CheckSetup::chooseReference(const QString &fileName, QString *error)
{
    // Only an empty name clears the reference; "none" would be read as a file name here.
    if (fileName.isEmpty()) {
        reference.reset();
        referenceName.clear();
        return true;
    }
    const CsvReadResult read = CsvReader::read(fileName);
    if (!read.ok) {
        *error = read.error;
        return false;
    }
    QVector<TermSeries> terms;
    for (const CsvTerm &term : read.terms)
        terms.append(TermSeries::fromTermData(term.name, term.data));
    reference = terms;
    referenceName = fileName;
    return true;
}
