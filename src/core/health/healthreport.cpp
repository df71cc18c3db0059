// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/healthreport.h"

#include "core/files/numberformat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double HzPerMHz = 1e6;

QString tr(const char *text)
{
    return QCoreApplication::translate("Health", text);
}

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

QString megahertz(double frequencyHz)
{
    return QString::fromLatin1(NumberFormat::general(frequencyHz / HzPerMHz));
}

QString signedFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::fromLatin1(NumberFormat::general(value));
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals);
}

} // namespace

bool HealthReport::passes() const
{
    return std::none_of(terms.cbegin(), terms.cend(), [](const TermReport &term) {
        return term.verdict.verdict == Verdict::Fail || term.flags.contains(Flag::NotMeasured)
            || term.flags.contains(Flag::NonFinite);
    });
}

namespace Health {

HealthReport check(const QVector<TermSeries> &terms, const std::optional<LimitProfile> &profile,
                   const std::optional<QVector<TermSeries>> &reference)
{
    return check(
        int(terms.size()), [&terms](int index) { return terms.at(index); }, profile, reference);
}

HealthReport check(int count, const std::function<TermSeries(int)> &termAt,
                   const std::optional<LimitProfile> &profile,
                   const std::optional<QVector<TermSeries>> &reference)
{
    HealthReport report;
    report.hasProfile = profile.has_value();
    if (profile)
        report.profileName = profile->name;
    report.hasReference = reference.has_value();
    const LimitProfile limits = profile.value_or(LimitProfile());
    QStringList names;
    for (int index = 0; index < count; ++index) {
        const TermSeries term = termAt(index);
        if (index == 0)
            report.points = term.frequenciesHz.size();
        names.append(term.name);
        TermReport result;
        result.name = term.name;
        result.verdict = TermCheck::judge(term, limits);
        result.flags = TermCheck::anomalies(term);
        if (reference) {
            const TermSeries *before = findByName(*reference, term.name);
            if (!before)
                result.flags.append(Flag::NotInReference);
            else {
                result.change = TermCheck::compare(term, *before);
                if (!result.change)
                    result.flags.append(Flag::NoCommonRange);
            }
        }
        report.terms.append(result);
    }
    if (reference) {
        for (const TermSeries &before : *reference) {
            if (!names.contains(before.name))
                report.onlyInReference.append(before.name);
        }
    }
    return report;
}

QByteArray toJson(const HealthReport &report)
{
    QByteArray out;
    out.append("{\n  \"instrument\": ");
    appendString(out, report.instrument);
    out.append(",\n  \"calibration\": ");
    appendString(out, report.calibration);
    out.append(",\n  \"points\": ").append(QByteArray::number(report.points));
    out.append(",\n  \"profile\": ");
    if (report.hasProfile)
        appendString(out, report.profileName);
    else
        out.append("null");
    out.append(",\n  \"reference\": ");
    if (report.hasReference)
        appendString(out, report.referenceName);
    else
        out.append("null");
    out.append(",\n  \"passes\": ").append(report.passes() ? "true" : "false");
    out.append(",\n  \"terms\": [");
    for (int i = 0; i < report.terms.size(); ++i) {
        const TermReport &term = report.terms.at(i);
        out.append(i == 0 ? "\n" : ",\n");
        out.append("    { \"name\": ");
        appendString(out, term.name);
        out.append(", \"verdict\": ");
        appendString(out, TermCheck::verdictName(term.verdict.verdict));
        out.append(", \"worst_margin_db\": ");
        appendNumber(out, term.verdict.worstMarginDb);
        out.append(", \"worst_frequency_hz\": ");
        appendNumber(out, term.verdict.worstFrequencyHz);
        out.append(", \"flags\": [");
        for (int f = 0; f < term.flags.size(); ++f) {
            if (f > 0)
                out.append(", ");
            appendString(out, TermCheck::flagName(term.flags.at(f)));
        }
        out.append("], \"change\": ");
        if (!term.change)
            out.append("null");
        else {
            out.append("{ \"max_db\": ");
            appendNumber(out, term.change->maxDb);
            out.append(", \"at_hz\": ");
            appendNumber(out, term.change->atHz);
            out.append(", \"max_vector\": ");
            appendNumber(out, term.change->maxVector);
            out.append(" }");
        }
        out.append(" }");
    }
    out.append(report.terms.isEmpty() ? "]" : "\n  ]");
    out.append(",\n  \"only_in_reference\": [");
    for (int i = 0; i < report.onlyInReference.size(); ++i) {
        if (i > 0)
            out.append(", ");
        appendString(out, report.onlyInReference.at(i));
    }
    out.append("]\n}\n");
    return out;
}

QStringList summaryHeader()
{
    return { tr("Term"),  tr("Verdict"),     tr("Worst margin (dB)"), tr("at (MHz)"),
             tr("Flags"), tr("Change (dB)"), tr("at (MHz)"),          tr("Vector change") };
}

QStringList summaryCells(const TermReport &term)
{
    const TermVerdict &verdict = term.verdict;
    const bool checked = verdict.verdict != Verdict::Unchecked;
    QStringList flags;
    for (const Flag flag : term.flags)
        flags.append(TermCheck::flagName(flag));
    const QString none = QStringLiteral("-");
    QStringList cells { term.name, TermCheck::verdictName(verdict.verdict),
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
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], int(row.at(c).size()));
    }
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c)
            line += row.at(c).leftJustified(widths.at(c) + 2);
        text += line.trimmed() + QLatin1Char('\n');
    }

    return text + summaryFooter(report);
}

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

    int counts[4] = {};
    for (const TermReport &term : report.terms)
        ++counts[int(term.verdict.verdict)];
    text += tr("%1 terms: %2 pass, %3 warn, %4 fail, %5 unchecked. ")
                .arg(report.terms.size())
                .arg(counts[int(Verdict::Pass)])
                .arg(counts[int(Verdict::Warn)])
                .arg(counts[int(Verdict::Fail)])
                .arg(counts[int(Verdict::Unchecked)]);
    text += report.passes() ? tr("The calibration passes.\n")
                            : tr("The calibration does not pass.\n");
    return text;
}

} // namespace Health
