// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/healthreport.h"

#include "core/files/numberformat.h"
#include "core/health/severity.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// Turns term series into a HealthReport and renders it as JSON or as a text table. check() runs
// checkTerm() on one term after another, which gathers the jumps, flags, limit verdict and change
// against the reference term of the same name. The overall outcome is not stored: outcome(),
// reasons() and notes() derive it from the term reports on each call, with
// HealthPolicy::severity() deciding what fails. Both renderings go through these methods and so
// state the same result.
constexpr double HzPerMHz = 1e6;
constexpr double HzPerGHz = 1e9;

QString tr(const char *text)
{
    return QCoreApplication::translate("Health", text);
}

// The first match wins, so a later reference term of the same name is not compared. The pointer
// refers into `terms` and is valid only as long as that vector is unchanged.
const TermSeries *findByName(const QVector<TermSeries> &terms, const QString &name)
{
    const auto found = std::find_if(terms.cbegin(), terms.cend(),
                                    [&name](const TermSeries &term) { return term.name == name; });
    return found == terms.cend() ? nullptr : &*found;
}

// Appends a JSON number, or null for what JSON cannot hold.
void appendNumber(QByteArray &out, double value)
{
    if (std::isfinite(value))
        NumberFormat::appendExact(out, value);
    else
        out.append("null");
}

// Works on the UTF-8 bytes one at a time. The bytes of a multi-byte character are all 0x80 or
// above, so none of them is mistaken for a quote, a backslash or a control character.
void appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out.append(QByteArray("\\u00")
                           + QByteArray::number(int(c), 16).rightJustified(2, '0'));
            else
                out.append(c);
        }
    }
    out.append('"');
}

// Keeps six significant digits, so 1234567890 Hz reads as 1234.57.
QString megahertz(double frequencyHz)
{
    return QString::fromLatin1(NumberFormat::general(frequencyHz / HzPerMHz));
}

// A negative number brings its own sign, so only the others need one added: with two decimals
// 0.456 gives "+0.46" and -1.5 gives "-1.50".
QString signedFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::fromLatin1(NumberFormat::general(value));
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals);
}

QString gigahertz(double frequencyHz)
{
    return QString::number(frequencyHz / HzPerGHz, 'g', 6);
}

// The reason a failing term gives, in the order of the checks.
QString failureReason(const TermReport &term)
{
    if (term.flags.contains(Flag::NotMeasured))
        return tr("%1 was not measured").arg(term.name);
    if (term.flags.contains(Flag::NonFinite))
        return tr("%1 holds values that are not numbers").arg(term.name);
    if (term.verdict.verdict == Verdict::Fail) {
        // The margin changes its sign for the message: a worst margin of -1.25 dB reads as 1.25 dB
        // beyond the limit.
        return tr("%1 is %2 dB beyond its limit at %3 MHz")
            .arg(term.name, QString::number(-term.verdict.worstMarginDb, 'f', 2),
                 megahertz(term.verdict.worstFrequencyHz));
    }
    if (term.change) {
        // One arg() call takes all the values, so a "%2" inside a term's name is not filled in as
        // a placeholder. The vector change is a ratio turned into decibels: 0.01 reads as -40.0
        // dB.
        return tr("%1 changed by %2 dB (vector change %3 dB) since the reference, more than "
                  "the profile allows")
            .arg(term.name, signedFixed(term.change->maxDb, 2),
                 QString::number(20 * std::log10(term.change->maxVector), 'f', 1));
    }
    return tr("%1 changed more than the profile allows").arg(term.name);
}

// A verdict on a change counts as well, so a report can have an outcome even when no term was
// judged against limits.
bool anyChecked(const QVector<TermReport> &terms)
{
    return std::any_of(terms.cbegin(), terms.cend(), [](const TermReport &term) {
        return term.verdict.verdict != Verdict::Unchecked
            || term.changeVerdict.verdict != Verdict::Unchecked;
    });
}

// The report of one term: its verdicts, flags, jumps and change.
TermReport checkTerm(const TermSeries &term, const LimitProfile &limits,
                     const std::optional<QVector<TermSeries>> &reference)
{
    TermReport result;
    result.name = term.name;
    // The jumps are found first because anomalies() takes them as input.
    const JumpFinding jumps = TermCheck::findJumps(term, limits.jumpRule);
    for (const int point : jumps.points)
        result.jumpsAtHz.append(term.frequenciesHz.value(point));
    result.flags = TermCheck::anomalies(term, limits, jumps);
    // Tells whether this term itself is left out. Further down the same flag is also given to a
    // term that only the reference left out.
    const bool omitted = result.flags.contains(Flag::Omitted);
    // A term left out has nothing to judge.
    if (!omitted)
        result.verdict = TermCheck::judge(term, limits);
    if (!reference)
        return result;
    const TermSeries *before = findByName(*reference, term.name);
    if (!before) {
        result.flags.append(Flag::NotInReference);
        return result;
    }
    // A term left out on either side has no change, only its note.
    if (omitted || TermCheck::isOmitted(*before, limits)) {
        if (!omitted)
            result.flags.append(Flag::Omitted);
        return result;
    }
    // The summary and the verdict come from one comparison, so they speak of the same points.
    const TermComparison comparison = TermCheck::comparePoints(term, *before);
    result.change = TermCheck::summarise(comparison);
    result.changeVerdict = TermCheck::judgeChange(term.name, comparison, limits);
    if (result.changeVerdict.verdict == Verdict::Fail)
        result.flags.append(Flag::Changed);
    if (comparison.interpolated && result.change)
        result.flags.append(Flag::Interpolated);
    // The flag may already be there from anomalies(), and it should be listed once.
    if (comparison.status == TermComparison::Undersampled && !result.flags.contains(Flag::Undersampled))
        result.flags.append(Flag::Undersampled);
    if (comparison.status == TermComparison::NoCommonRange)
        result.flags.append(Flag::NoCommonRange);
    // The flags were appended in the order of the tests; this puts them in the order of the
    // enumeration.
    std::sort(result.flags.begin(), result.flags.end());
    return result;
}

} // namespace

// The test for NotChecked comes first. Without a profile, or when no term has a verdict, failing
// severities are not looked at, and a report without terms is NotChecked as well.
Outcome HealthReport::outcome() const
{
    if (!hasProfile || !anyChecked(terms))
        return Outcome::NotChecked;
    const bool failing = std::any_of(terms.cbegin(), terms.cend(), [](const TermReport &term) {
        return HealthPolicy::severity(term) == Severity::Fail;
    });
    return failing ? Outcome::DoesNotPass : Outcome::Passes;
}

// Gives no reason for Passes, exactly one for NotChecked, and one per failing term, in report
// order, for DoesNotPass. The failing terms are picked by the same severity test as in outcome(),
// so the list is not empty in that case.
QStringList HealthReport::reasons() const
{
    switch (outcome()) {
    case Outcome::Passes:
        return {};
    case Outcome::NotChecked:
        if (!hasProfile)
            return { tr("no limit profile was chosen") };
        // A sweep from 10000000 to 26500000000 Hz reads as "0.01-26.5 GHz".
        return { tr("no limits for %1-%2 GHz in this profile")
                     .arg(gigahertz(lowestHz), gigahertz(highestHz)) };
    case Outcome::DoesNotPass:
        break;
    }
    QStringList found;
    for (const TermReport &term : terms) {
        if (HealthPolicy::severity(term) == Severity::Fail)
            found.append(failureReason(term));
    }
    return found;
}

// However many terms were interpolated, they share one note, which says "every term" instead of
// listing the names when none is left out.
QStringList HealthReport::notes() const
{
    QStringList interpolated;
    for (const TermReport &term : terms) {
        if (term.flags.contains(Flag::Interpolated))
            interpolated.append(term.name);
    }
    if (interpolated.isEmpty())
        return {};
    return { tr("The reference's sweep differs from this one: the changes of %1 are measured "
                "against the reference interpolated (magnitude in dB, unwrapped phase).")
                 .arg(interpolated.size() == terms.size() ? tr("every term")
                                                          : interpolated.join(QLatin1String(", "))) };
}

namespace Health {

// Wraps the vector in an accessor for the overload below. The lambda holds `terms` by reference,
// which is enough because it is used only during this call.
HealthReport check(const QVector<TermSeries> &terms, const std::optional<LimitProfile> &profile,
                   const std::optional<QVector<TermSeries>> &reference)
{
    return check(
        int(terms.size()), [&terms](int index) { return terms.at(index); }, profile, reference);
}

// Asks `termAt` once for each index, in ascending order, and lets go of the series after its
// check, so a caller can build the terms on demand instead of holding them all.
HealthReport check(int count, const std::function<TermSeries(int)> &termAt,
                   const std::optional<LimitProfile> &profile,
                   const std::optional<QVector<TermSeries>> &reference)
{
    HealthReport report;
    report.hasProfile = profile.has_value();
    if (profile)
        report.profileName = profile->name;
    report.hasReference = reference.has_value();
    // Without a profile the checks run on a default LimitProfile, so jumps, flags and changes are
    // still worked out. hasProfile stays false and keeps the outcome at NotChecked.
    const LimitProfile limits = profile.value_or(LimitProfile());
    QStringList names;
    for (int index = 0; index < count; ++index) {
        const TermSeries term = termAt(index);
        // The first term stands for the sweep of the whole report. If it has no frequencies, these
        // fields keep their initial values even when later terms have some.
        if (index == 0 && !term.frequenciesHz.isEmpty()) {
            report.points = term.frequenciesHz.size();
            report.lowestHz = term.frequenciesHz.first();
            report.highestHz = term.frequenciesHz.last();
        }
        names.append(term.name);
        report.terms.append(checkTerm(term, limits, reference));
    }
    if (reference) {
        // The counterpart of Flag::NotInReference: the terms that the reference has and this
        // reading lacks, in the order of the reference.
        for (const TermSeries &before : *reference) {
            if (!names.contains(before.name))
                report.onlyInReference.append(before.name);
        }
    }
    return report;
}

// The switch has no default label, so a compiler can warn when an enumerator is added without a
// name.
QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Passes:
        return QStringLiteral("passes");
    case Outcome::DoesNotPass:
        return QStringLiteral("does not pass");
    case Outcome::NotChecked:
        break;
    }
    return QStringLiteral("not checked");
}

namespace {

void appendStrings(QByteArray &out, const QStringList &texts)
{
    out.append('[');
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.append(", ");
        appendString(out, texts.at(i));
    }
    out.append(']');
}

void appendNumbers(QByteArray &out, const QVector<double> &numbers)
{
    out.append('[');
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            out.append(", ");
        appendNumber(out, numbers.at(i));
    }
    out.append(']');
}

void appendChange(QByteArray &out, const std::optional<TermChange> &change)
{
    // Null covers a check without a reference as well as a term that could not be compared, so the
    // key is present in either case.
    if (!change) {
        out.append("null");
        return;
    }
    out.append("{ \"max_db\": ");
    appendNumber(out, change->maxDb);
    out.append(", \"at_hz\": ");
    appendNumber(out, change->atHz);
    out.append(", \"max_deg\": ");
    appendNumber(out, change->maxDeg);
    out.append(", \"max_vector\": ");
    appendNumber(out, change->maxVector);
    out.append(", \"max_vector_db\": ");
    // A ratio of 0.001 gives -60. A change of exactly 0 gives minus infinity, which appendNumber()
    // writes as null, so "max_vector" is then 0 while "max_vector_db" is null.
    appendNumber(out, 20 * std::log10(change->maxVector));
    out.append(", \"compared_points\": ").append(QByteArray::number(change->comparedPoints));
    out.append(", \"interpolated\": ").append(change->interpolated ? "true" : "false");
    out.append(" }");
}

void appendTerm(QByteArray &out, const TermReport &term)
{
    out.append("    { \"name\": ");
    appendString(out, term.name);
    out.append(", \"severity\": ");
    appendString(out, HealthPolicy::word(HealthPolicy::severity(term)));
    out.append(", \"verdict\": ");
    appendString(out, TermCheck::verdictName(term.verdict.verdict));
    out.append(", \"worst_margin_db\": ");
    // The margin and its frequency are written whatever the verdict is, so a program reading them
    // has to look at "verdict" first. A value that is not finite becomes null.
    appendNumber(out, term.verdict.worstMarginDb);
    out.append(", \"worst_frequency_hz\": ");
    appendNumber(out, term.verdict.worstFrequencyHz);
    out.append(", \"change_verdict\": ");
    appendString(out, TermCheck::verdictName(term.changeVerdict.verdict));
    QStringList flags;
    for (const Flag flag : term.flags)
        flags.append(TermCheck::flagName(flag));
    out.append(", \"flags\": ");
    appendStrings(out, flags);
    out.append(", \"jumps_at_hz\": ");
    appendNumbers(out, term.jumpsAtHz);
    out.append(", \"change\": ");
    appendChange(out, term.change);
    out.append(" }");
}

// Null means that nothing was chosen, which stays distinct from a chosen one with an empty name,
// written as "".
void appendNameOrNull(QByteArray &out, bool present, const QString &name)
{
    if (present)
        appendString(out, name);
    else
        out.append("null");
}

} // namespace

// check() does not fill in the instrument, calibration and referenceName fields, so its caller has
// to set them before this for the JSON to show them. The keys are written by hand, in a fixed
// order, and the texts from the report go through appendString() for escaping.
QByteArray toJson(const HealthReport &report)
{
    QByteArray out;
    out.append("{\n  \"instrument\": ");
    appendString(out, report.instrument);
    out.append(",\n  \"calibration\": ");
    appendString(out, report.calibration);
    out.append(",\n  \"points\": ").append(QByteArray::number(report.points));
    out.append(",\n  \"profile\": ");
    appendNameOrNull(out, report.hasProfile, report.profileName);
    out.append(",\n  \"reference\": ");
    appendNameOrNull(out, report.hasReference, report.referenceName);
    out.append(",\n  \"outcome\": ");
    appendString(out, outcomeName(report.outcome()));
    out.append(",\n  \"passes\": ").append(report.passes() ? "true" : "false");
    out.append(",\n  \"reasons\": ");
    appendStrings(out, report.reasons());
    out.append(",\n  \"notes\": ");
    appendStrings(out, report.notes());
    out.append(",\n  \"terms\": [");
    for (int i = 0; i < report.terms.size(); ++i) {
        // The separator goes before a term, so no comma follows the last one. An empty list closes
        // directly as "[]".
        out.append(i == 0 ? "\n" : ",\n");
        appendTerm(out, report.terms.at(i));
    }
    out.append(report.terms.isEmpty() ? "]" : "\n  ]");
    out.append(",\n  \"only_in_reference\": ");
    appendStrings(out, report.onlyInReference);
    out.append("\n}\n");
    return out;
}

// The order and number of these columns must match summaryCells(). summaryText() takes its count
// of widths from this row, so a longer row of cells would index past the end.
QStringList summaryHeader()
{
    return { tr("Term"),  tr("Verdict"),     tr("Worst margin (dB)"), tr("at (MHz)"),
             tr("Flags"), tr("Change (dB)"), tr("at (MHz)"),          tr("Vector change") };
}

// Gives eight cells in either case, five here and three for the change, with a dash where there is
// no value. The second cell is the severity, which takes in the whole term report, not just the
// limit verdict.
QStringList summaryCells(const TermReport &term)
{
    const TermVerdict &verdict = term.verdict;
    const bool checked = verdict.verdict != Verdict::Unchecked;
    QStringList flags;
    for (const Flag flag : term.flags)
        flags.append(TermCheck::flagName(flag));
    const QString none = QStringLiteral("-");
    QStringList cells { term.name, HealthPolicy::word(HealthPolicy::severity(term)),
                        checked ? signedFixed(verdict.worstMarginDb, 2) : none,
                        checked ? megahertz(verdict.worstFrequencyHz) : none,
                        flags.isEmpty() ? none : flags.join(QLatin1String(", ")) };
    if (term.change) {
        cells << signedFixed(term.change->maxDb, 3) << megahertz(term.change->atHz)
              << QString::number(term.change->maxVector, 'g', 3);
    } else {
        cells << none << none << none;
    }
    return cells;
}

QString summaryText(const HealthReport &report)
{
    QVector<QStringList> rows { summaryHeader() };
    for (const TermReport &term : report.terms)
        rows.append(summaryCells(term));
    QVector<int> widths(rows.first().size(), 0);
    for (const QStringList &row : rows) {
        // Finds the longest cell of each column, header included, before any line is laid out.
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], int(row.at(c).size()));
    }
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        // Two spaces separate the columns: one whose longest cell has 7 characters is padded to 9.
        // trimmed() then removes the padding after the last cell.
        for (int c = 0; c < row.size(); ++c)
            line += row.at(c).leftJustified(widths.at(c) + 2);
        text += line.trimmed() + QLatin1Char('\n');
    }

    return text + summaryFooter(report);
}

// The lines about the reference, about terms found only there and about interpolation appear only
// when they apply; the profile line and the result line are there in every case.
QString summaryFooter(const HealthReport &report)
{
    QString text;
    text += report.hasProfile ? tr("Profile: %1\n").arg(report.profileName)
                              : tr("Profile: none, so no term is checked against limits.\n");
    if (report.hasReference)
        text += tr("Reference: %1\n").arg(report.referenceName);
    if (!report.onlyInReference.isEmpty())
        text += tr("Only in the reference: %1\n")
                    .arg(report.onlyInReference.join(QLatin1String(", ")));
    for (const QString &note : report.notes())
        text += note + QLatin1Char('\n');
    return text + resultLine(report) + QLatin1Char('\n');
}

QString resultLine(const HealthReport &report)
{
    // A severity enters the map at zero when it is first counted, and value() below gives 0 for
    // one that did not occur.
    QMap<Severity, int> counts;
    for (const TermReport &term : report.terms)
        ++counts[HealthPolicy::severity(term)];
    QString text = tr("%1 terms: %2 pass, %3 warn, %4 fail, %5 omitted, %6 not checked. ")
                       .arg(report.terms.size())
                       .arg(counts.value(Severity::Pass))
                       .arg(counts.value(Severity::Warn))
                       .arg(counts.value(Severity::Fail))
                       .arg(counts.value(Severity::Omitted))
                       .arg(counts.value(Severity::NotChecked));
    // Several reasons are joined into one sentence. For a passing report the text is empty and
    // goes unused.
    const QString why = report.reasons().join(QLatin1String("; "));
    switch (report.outcome()) {
    case Outcome::Passes:
        return text + tr("The calibration passes.");
    case Outcome::DoesNotPass:
        // arg() applies to the translated sentence alone, before the two texts are joined, so the
        // counts in `text` are not touched.
        return text + tr("The calibration does not pass: %1.").arg(why);
    case Outcome::NotChecked:
        break;
    }
    return text + tr("Not checked: %1, so the calibration neither passes nor fails.").arg(why);
}

} // namespace Health
