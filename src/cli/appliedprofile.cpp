// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/appliedprofile.h"

#include "core/health/healthreport.h"

#include <QCryptographicHash>
#include <QFile>

namespace AppliedProfiles {

namespace {

// A reading no limit covers is not checked, never a failure (nor a pass).
QString outcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Passes:
        return QStringLiteral("pass");
    case Outcome::DoesNotPass:
        return QStringLiteral("fail");
    case Outcome::NotChecked:
        break;
    }
    return QStringLiteral("not checked");
}

} // namespace

std::optional<ChosenProfile> load(const QString &name, QString *error)
{
    const bool shipped = name == LimitProfiles::DefaultName || name == LimitProfiles::WaveguideName;
    const ProfileResult result = LimitProfiles::loadChoice(name);
    if (!result.profile) {
        *error = QStringLiteral("the limit profile was refused: %1").arg(result.error);
        return std::nullopt;
    }
    QFile file(shipped ? QStringLiteral(":/profiles/%1.json").arg(name) : name);
    file.open(QIODevice::ReadOnly);
    const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    return ChosenProfile { *result.profile, QString::fromLatin1(hash.toHex()) };
}

AppliedProfile apply(const ChosenProfile &chosen, const Reading &reading)
{
    QVector<TermSeries> terms;
    for (const ReadingTerm &term : reading.terms)
        terms.append({ term.name, reading.frequenciesHz, term.values });
    const HealthReport report = Health::check(terms, chosen.profile, std::nullopt);
    AppliedProfile applied { chosen.profile.name, chosen.contentHash,
                             outcomeWord(report.outcome()),
                             {} };
    for (const TermReport &term : report.terms) {
        TermSummary judged;
        judged.name = term.name;
        judged.verdict = TermCheck::verdictName(term.verdict.verdict);
        judged.worstMarginDb = term.verdict.worstMarginDb;
        applied.terms.append(judged);
    }
    return applied;
}

} // namespace AppliedProfiles
