// SPDX-License-Identifier: GPL-3.0-or-later
// The health policy every front end draws: one severity, word and badge per term, and the
// limit lines of a chart.

#include "core/health/severity.h"
#include "healthfixtures.h"

#include <QTest>

// Gives HealthPolicy hand-made term reports and a small limit profile, and compares the severity
// word, the badge text and the limit lines that come back. The report helper builds a term from
// its level verdict, flags and change verdict, and the rows combine these to show which one
// decides. Both types travel through test data columns, which is why they are declared as
// metatypes.
Q_DECLARE_METATYPE(TermReport)
Q_DECLARE_METATYPE(QVector<LimitLine>)

namespace {

// The defaults stand for a term without flags and without a change limit, so a row names only what
// it is about. The term's name is the same in all of them and does not enter the expected texts.
TermReport report(Verdict level, QVector<Flag> flags = {}, Verdict change = Verdict::Unchecked)
{
    TermReport term;
    term.name = QStringLiteral("Load Match Port 1");
    term.verdict.verdict = level;
    term.changeVerdict.verdict = change;
    term.flags = flags;
    return term;
}

} // namespace

class tst_Severity : public QObject
{
    Q_OBJECT

private slots:
    void severityAndBadge_data()
    {
        QTest::addColumn<TermReport>("term");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("badge");
        QTest::newRow("pass") << report(Verdict::Pass) << "pass" << "PASS";
        // A flag can be shown in the badge without raising the severity: the word stays "pass".
        QTest::newRow("not in the reference is no warning")
            << report(Verdict::Pass, { Flag::NotInReference }) << "pass"
            << "PASS \u00b7 not-in-reference";
        QTest::newRow("interpolated is a note") << report(Verdict::Pass, { Flag::Interpolated })
                                                << "pass" << "PASS \u00b7 interpolated";
        QTest::newRow("a limit passed, but not measured: a failure, in red")
            << report(Verdict::Pass, { Flag::NotMeasured }) << "fail"
            << "FAIL \u00b7 not-measured";
        // The flag replaces "not checked" as the severity, and the badge does not repeat it as a
        // reason.
        QTest::newRow("omitted isolation") << report(Verdict::Unchecked, { Flag::Omitted })
                                           << "omitted" << "OMITTED";
        QTest::newRow("jump in a passing term") << report(Verdict::Pass, { Flag::Jump }) << "warn"
                                                << "WARN \u00b7 jump";
        QTest::newRow("undersampled") << report(Verdict::Pass, { Flag::Undersampled }) << "warn"
                                      << "WARN \u00b7 undersampled";
        // The verdict alone causes this warning, so the badge has no reason after the word.
        QTest::newRow("warning margin") << report(Verdict::Warn) << "warn" << "WARN";
        // The worse of the two verdicts counts: the level passes, the change fails, and the term
        // fails.
        QTest::newRow("changed beyond its limit")
            << report(Verdict::Pass, { Flag::Changed }, Verdict::Fail) << "fail"
            << "FAIL \u00b7 changed";
        QTest::newRow("change within the warning margin")
            << report(Verdict::Pass, {}, Verdict::Warn) << "warn" << "WARN";
        // An unchecked level does not hold back a passed change, so one verdict is enough for a
        // pass.
        QTest::newRow("only a change limit applies")
            << report(Verdict::Unchecked, {}, Verdict::Pass) << "pass" << "PASS";
        QTest::newRow("no limit") << report(Verdict::Unchecked) << "not checked" << "NOT CHECKED";
        // A flag can raise a term to a warning even when no limit applies to it.
        QTest::newRow("no limit, above 0 dB")
            << report(Verdict::Unchecked, { Flag::AboveZeroDb }) << "warn"
            << "WARN \u00b7 above-0-dB";
    }

    void severityAndBadge()
    {
        QFETCH(TermReport, term);
        QFETCH(QString, word);
        QFETCH(QString, badge);
        // The word comes from the severity and the badge straight from the term, so a disagreement
        // between the two shows up here.
        QCOMPARE(HealthPolicy::word(HealthPolicy::severity(term)), word);
        QCOMPARE(HealthPolicy::badgeText(term), badge);
    }

    void limitLines_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QVector<LimitLine>>("lines");
        // A line is given as start, stop and level. One entry of the profile with both min_db and
        // max_db yields two lines, the maximum of 10 dB before the minimum of -20 dB.
        QTest::newRow("both bounds over the sweep, upper first")
            << "Reflection Tracking Port 2"
            << QVector<LimitLine> { { 1e9, 30e9, 10 }, { 1e9, 30e9, -20 } };
        // The first limit starts at 10 GHz and has no upper end, so it is drawn from there to the
        // sweep's stop at 30 GHz. The second starts at 40 GHz, outside the sweep, and gives no
        // line.
        QTest::newRow("a band cut to the sweep; a band beyond it left out")
            << "Directivity Port 1" << QVector<LimitLine> { { 10e9, 30e9, -15 } };
        QTest::newRow("only change limits: no line") << "Forward Transmission Tracking"
                                                     << QVector<LimitLine>();
    }

    void limitLines()
    {
        QFETCH(QString, term);
        QFETCH(QVector<LimitLine>, lines);
        // The entries name a kind of term in lower case and without a port, yet have to apply to
        // full names such as "Reflection Tracking Port 2".
        const LimitProfile profile = HealthFixtures::profile(R"({"limits": [
            {"term": "reflection tracking", "min_db": -20, "max_db": 10},
            {"term": "directivity", "max_db": -15, "from_hz": 10e9},
            {"term": "directivity", "max_db": -25, "from_hz": 40e9},
            {"term": "transmission tracking", "max_change_db": 1}]})");
        const QVector<LimitLine> drawn = HealthPolicy::limitLines(profile, term, 1e9, 30e9);
        // The sizes are compared first, because the loop reads both lists at the same index.
        QCOMPARE(drawn.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(drawn.at(i).fromHz, lines.at(i).fromHz);
            QCOMPARE(drawn.at(i).toHz, lines.at(i).toHz);
            QCOMPARE(drawn.at(i).db, lines.at(i).db);
        }
    }
};

QTEST_GUILESS_MAIN(tst_Severity)
#include "tst_severity.moc"
