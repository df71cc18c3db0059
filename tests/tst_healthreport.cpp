// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a whole reading: its JSON shape, the numbers in it, the terms on one side of a
// comparison only, and when a calibration passes.

#include "core/files/csvreader.h"
#include "core/health/checksetup.h"
#include "core/health/healthreport.h"
#include "core/health/severity.h"
#include "healthfixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

// Checks the health report from its numbers to its wording. Most tests build a few short terms by
// hand, pass them to Health::check with an optional limit profile and an optional reference, and
// look at the report, its JSON or its text; one uses a measured calibration from a CSV file. The
// JSON is parsed again before it is examined, so it must be valid as well as right. Expected
// margins follow from the magnitudes in the test, as 20 times the base-10 logarithm. The
// declaration lets a term be a column of test data.
Q_DECLARE_METATYPE(TermSeries)

namespace {

using HealthFixtures::profile;

// The points lie 42 MHz apart from 100 MHz on, so the first three are at 100, 142 and 184 MHz. The
// frequencies in the expected sentences come from this.
TermSeries term(const QString &name, const QVector<std::complex<double>> &values)
{
    return HealthFixtures::evenlySpaced(name, values, 1e8, 4.2e7);
}

// Ends the whole test program on invalid JSON and prints the text, because a helper that returns a
// value can't use the QVERIFY macros, which return nothing.
QJsonObject parsed(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("not JSON: %s\n%s", qPrintable(error.errorString()), json.constData());
    return document.object();
}

// Returns the first term of that name. A missing one stops the program, so callers never examine
// an empty object whose absent fields could mislead them.
QJsonObject termNamed(const QJsonObject &report, const QString &name)
{
    for (const QJsonValue &value : report.value(QLatin1String("terms")).toArray()) {
        if (value.toObject().value(QLatin1String("name")).toString() == name)
            return value.toObject();
    }
    qFatal("no term %s", qPrintable(name));
}

} // namespace

class tst_HealthReport : public QObject
{
    Q_OBJECT

private:
    // Has to stay above the reading, since members are initialised in the order they are declared.
    // A third has no short decimal form, so a number written with too few digits would be noticed.
    const double third = 1.0 / 3;
    // Largest directivity: 1/3, or -9.54 dB, at the first point. The isolation is zero at both
    // ends but 1e-5 in the middle, so it counts as measured while its level at the zeros is minus
    // infinity.
    QVector<TermSeries> reading {
        term(QStringLiteral("Directivity Port 1"), { { third, 0 }, { 0.01, 0.02 }, { 0.02, 0 } }),
        term(QStringLiteral("Source Match Port 1"), { { 0.1, 0.1 }, { 0.1, 0.1 }, { 0.1, 0 } }),
        term(QStringLiteral("Forward Isolation"), { { 0, 0 }, { 1e-5, 0 }, { 0, 0 } }),
    };

private slots:
    void jsonShape()
    {
        // Directivity differs from the reading at the first point only. Source Match and Forward
        // Isolation are absent here and Reverse Isolation is absent from the reading, so both
        // kinds of one-sided term occur.
        QVector<TermSeries> reference {
            term(QStringLiteral("Directivity Port 1"),
                 { { 0.25, 0 }, { 0.01, 0.02 }, { 0.02, 0 } }),
            term(QStringLiteral("Reverse Isolation"), { { 1e-5, 0 }, { 1e-5, 0 }, { 1e-5, 0 } }),
        };
        // Directivity keeps 2.54 dB to its limit of -7, which is a warning and not yet a failure.
        // The lower limit on isolation can't be met by a zero, however low it is set. Source match
        // has no limit at all.
        HealthReport report
            = Health::check(reading,
                            profile("{\"name\": \"bench \\\"A\\\"\", \"limits\": ["
                                    "{\"term\": \"directivity\", \"max_db\": -7},"
                                    "{\"term\": \"isolation\", \"min_db\": -300}]}"),
                            reference);
        report.instrument = QStringLiteral("Quorvin,Z427,21045123,21.1.1");
        report.calibration = QStringLiteral("1,F2 1-2");
        report.referenceName = QStringLiteral("before.csv");
        const QJsonObject json = parsed(Health::toJson(report));

        QCOMPARE(json.value(QLatin1String("instrument")).toString(), report.instrument);
        QCOMPARE(json.value(QLatin1String("calibration")).toString(), report.calibration);
        QCOMPARE(json.value(QLatin1String("points")).toInt(), 3);
        QCOMPARE(json.value(QLatin1String("profile")).toString(), QStringLiteral("bench \"A\""));
        QCOMPARE(json.value(QLatin1String("terms")).toArray().size(), 3);
        QCOMPARE(json.value(QLatin1String("only_in_reference")).toArray(),
                 QJsonArray { QStringLiteral("Reverse Isolation") });

        const QJsonObject directivity = termNamed(json, QStringLiteral("Directivity Port 1"));
        QCOMPARE(directivity.value(QLatin1String("verdict")).toString(), QStringLiteral("warn"));
        // Every digit: the numbers read back as the doubles that were computed.
        QCOMPARE(directivity.value(QLatin1String("worst_margin_db")).toDouble(),
                 report.terms.at(0).verdict.worstMarginDb);
        QCOMPARE(directivity.value(QLatin1String("worst_frequency_hz")).toDouble(), 1e8);
        QCOMPARE(directivity.value(QLatin1String("flags")).toArray(), QJsonArray());
        const QJsonObject change = directivity.value(QLatin1String("change")).toObject();
        // At the first point the level rises from -12.04 to -9.54 dB, a change of about 2.50 dB.
        // The length of the difference, 1/3 - 1/4 or about 0.083, is given beside it.
        QCOMPARE(change.value(QLatin1String("max_db")).toDouble(),
                 20 * std::log10(third) - 20 * std::log10(0.25));
        QCOMPARE(change.value(QLatin1String("at_hz")).toDouble(), 1e8);
        QCOMPARE(change.value(QLatin1String("max_vector")).toDouble(), third - 0.25);

        const QJsonObject match = termNamed(json, QStringLiteral("Source Match Port 1"));
        QCOMPARE(match.value(QLatin1String("verdict")).toString(), QStringLiteral("unchecked"));
        // isNull is true only for a key that is present and holds null; a missing key gives an
        // undefined value and would fail here. So the report has to write these fields even when
        // it has nothing to put in them.
        QVERIFY(match.value(QLatin1String("worst_margin_db")).isNull());
        QVERIFY(match.value(QLatin1String("worst_frequency_hz")).isNull());
        QVERIFY(match.value(QLatin1String("change")).isNull());
        QCOMPARE(match.value(QLatin1String("flags")).toArray(),
                 QJsonArray { QStringLiteral("not-in-reference") });

        // A margin of minus infinity is written as null; the verdict stays a failure.
        const QJsonObject isolation = termNamed(json, QStringLiteral("Forward Isolation"));
        QCOMPARE(isolation.value(QLatin1String("verdict")).toString(), QStringLiteral("fail"));
        QVERIFY(isolation.value(QLatin1String("worst_margin_db")).isNull());
        // The first and last points are equally bad, and the first of them is the one reported.
        QCOMPARE(isolation.value(QLatin1String("worst_frequency_hz")).toDouble(), 1e8);
        QCOMPARE(isolation.value(QLatin1String("flags")).toArray(),
                 QJsonArray { QStringLiteral("not-in-reference") });
        QCOMPARE(json.value(QLatin1String("outcome")).toString(), QStringLiteral("does not pass"));
        // The warning on directivity adds no reason; only the failure does. The text can say "inf"
        // where the JSON number had to be null.
        QCOMPARE(json.value(QLatin1String("reasons")).toArray(),
                 QJsonArray { QStringLiteral("Forward Isolation is inf dB beyond its limit at 100 MHz") });
    }

    void withoutProfileOrReference()
    {
        const HealthReport report = Health::check(reading, std::nullopt, std::nullopt);
        const QJsonObject json = parsed(Health::toJson(report));
        QVERIFY(json.value(QLatin1String("profile")).isNull());
        QCOMPARE(json.value(QLatin1String("only_in_reference")).toArray(), QJsonArray());
        for (const QJsonValue &value : json.value(QLatin1String("terms")).toArray()) {
            const QJsonObject term = value.toObject();
            QCOMPARE(term.value(QLatin1String("verdict")).toString(), QStringLiteral("unchecked"));
            QVERIFY(term.value(QLatin1String("worst_margin_db")).isNull());
            QVERIFY(term.value(QLatin1String("change")).isNull());
            // The flag means that a reference was given and lacks the term, so it must not appear
            // when there was no reference at all.
            QVERIFY(!term.value(QLatin1String("flags"))
                         .toArray()
                         .contains(QStringLiteral("not-in-reference")));
        }
    }

    void textIsEscaped()
    {
        HealthReport report;
        // Covers what JSON must escape: quotes, backslash and control characters, one of them
        // without a short escape. The space after \x01 matters, as it ends the hexadecimal escape
        // in the source.
        report.instrument = QStringLiteral("tab\there \\ \"quoted\" \x01 und \u00fc");
        QCOMPARE(parsed(Health::toJson(report)).value(QLatin1String("instrument")).toString(),
                 report.instrument);
    }

    // What a check concludes, and the sentence that says why when it is not a pass.
    void outcome_data()
    {
        QTest::addColumn<TermSeries>("term");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("why");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // 0.5 is -6.02 dB, 2.02 dB inside the limit of -4: close enough for a warning, which still
        // passes and gives no reason.
        QTest::newRow("warning passes")
            << term(QStringLiteral("Directivity Port 1"), { { 0.5, 0 }, { 0.5, 0 } }) << "passes"
            << QString();
        // 0.8 is -1.94 dB, so it exceeds -4 by 2.06 dB, and as the second point it lies at 142
        // MHz.
        QTest::newRow("failure") << term(QStringLiteral("Directivity Port 1"),
                                         { { 0.5, 0 }, { 0.8, 0 } })
                                 << "does not pass"
                                 << "Directivity Port 1 is 2.06 dB beyond its limit at 142 MHz";
        // Zeros are far below any upper limit, so the margin alone would pass them. For this term,
        // zeros throughout count as not measured, and that decides.
        QTest::newRow("not measured, though within its limit")
            << term(QStringLiteral("Load Match Port 1"), { { 0, 0 }, { 0, 0 } }) << "does not pass"
            << "Load Match Port 1 was not measured";
        // The same zeros in an isolation term are no failure, as leaving isolation out is allowed.
        // With nothing else in the report, no verdict is left to give.
        QTest::newRow("omitted isolation: nothing left to check")
            << term(QStringLiteral("Forward Isolation"), { { 0, 0 }, { 0, 0 } }) << "not checked"
            << "no limits for 0.1-0.142 GHz in this profile";
        QTest::newRow("non-finite")
            << term(QStringLiteral("Load Match Port 1"), { { nan, 0 }, { 0.1, 0 } })
            << "does not pass" << "Load Match Port 1 holds values that are not numbers";
        // 1.5 is 3.52 dB, above 0 dB but below the limit of 10, so only the warning remains.
        QTest::newRow("above 0 dB alone is a warning")
            << term(QStringLiteral("Load Match Port 1"), { { 1.5, 0 }, { 0.5, 0 } }) << "passes"
            << QString();
        QTest::newRow("a term with no limit of its kind")
            << term(QStringLiteral("Reverse Transmission Tracking"), { { 0.9, 0 }, { 0.9, 0 } })
            << "not checked" << "no limits for 0.1-0.142 GHz in this profile";
    }

    void outcome()
    {
        // The names term and outcome hide the helper and this method inside the function; the term
        // passed to the check below is the row's.
        QFETCH(TermSeries, term);
        QFETCH(QString, outcome);
        QFETCH(QString, why);
        // The load match limit is set as high as 10 dB so that no load match row breaks it, and
        // the outcome of those rows comes from the other checks.
        const LimitProfile limits = profile(R"({"limits": [{"term": "directivity", "max_db": -4},
                                                          {"term": "load match", "max_db": 10}]})");
        const HealthReport report = Health::check({ term }, limits, std::nullopt);
        QCOMPARE(Health::outcomeName(report.outcome()), outcome);
        // The reasons are joined and compared as a whole, so a second, unexpected reason fails the
        // row too.
        QCOMPARE(report.reasons().join(QLatin1String("; ")), why);
        QCOMPARE(report.passes(), outcome == QLatin1String("passes"));
    }

    // No limits, no verdict: the summary says so in those words, and why.
    void withoutProfileNothingPasses()
    {
        const HealthReport report = Health::check(reading, std::nullopt, std::nullopt);
        // A third outcome beside passing and failing, so code that only asks whether the report
        // passes can't tell this case from a failure.
        QCOMPARE(report.outcome(), Outcome::NotChecked);
        QVERIFY2(Health::resultLine(report).endsWith(
                     QLatin1String("Not checked: no limit profile was chosen, so the calibration "
                                   "neither passes nor fails.")),
                 qPrintable(Health::resultLine(report)));
    }

    // An isolation left out is a note: the calibration passes, the term says "omitted", and a
    // reference taken with isolation gives it no change of minus infinity.
    void omittedIsolationIsANote()
    {
        const TermSeries omitted
            = term(QStringLiteral("Forward Isolation"), { { 0, 0 }, { 0, 0 }, { 0, 0 } });
        const TermSeries measured
            = term(QStringLiteral("Forward Isolation"), { { 1e-5, 0 }, { 2e-5, 0 }, { 1e-5, 0 } });
        const LimitProfile limits = profile(R"({"limits": [{"term": "isolation", "max_db": -60},
                                                          {"term": "source match", "max_db": -10}]})");
        // Within its limit at -20 dB against -10. It gives the report something to pass on,
        // because an omitted isolation on its own would leave the outcome at "not checked".
        const TermSeries match
            = term(QStringLiteral("Source Match Port 1"), { { 0.1, 0 }, { 0.1, 0 }, { 0.1, 0 } });
        // The second pair swaps the roles: an isolation measured now, against a reference without
        // it, is called omitted as well. One side full of zeros is enough.
        for (const auto &[now, before] : { std::pair { omitted, measured }, { measured, omitted } }) {
            const HealthReport report
                = Health::check({ now, match }, limits, QVector<TermSeries> { before, match });
            const TermReport &isolation = report.terms.at(0);
            QCOMPARE(HealthPolicy::word(HealthPolicy::severity(isolation)), QStringLiteral("omitted"));
            // A change between zero and 1e-5 would be infinite in decibels, so none is given.
            QVERIFY(!isolation.change);
            QCOMPARE(report.outcome(), Outcome::Passes);
            QCOMPARE(HealthPolicy::badgeText(isolation), QStringLiteral("OMITTED"));
        }
    }

    // The measured WR-1.5 calibration (500 to 750 GHz): the coaxial default says where it does
    // not fit instead of checking nothing silently; the waveguide profile judges it.
    void aProfileSaysWhereItFits_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("result");
        QTest::newRow("coaxial default")
            << "default"
            << "Not checked: no limits for 500-750 GHz in this profile, so the calibration "
               "neither passes nor fails.";
        QTest::newRow("waveguide extenders") << "waveguide" << "The calibration passes.";
    }

    void aProfileSaysWhereItFits()
    {
        QFETCH(QString, choice);
        QFETCH(QString, result);
        const CsvReadResult read
            = CsvReader::read(QStringLiteral(TESTDATA_DIR "/skrf-one-port-calibration.csv"));
        QVERIFY2(read.ok, qPrintable(read.error));
        QVector<TermSeries> terms;
        for (const CsvTerm &term : read.terms)
            terms.append(TermSeries::fromTermData(term.name, term.data));
        CheckSetup setup;
        QString error;
        // Fills setup.profile from the name, so it must succeed before the check below uses it.
        QVERIFY2(setup.chooseProfile(choice, &error), qPrintable(error));
        const HealthReport report = Health::check(terms, setup.profile, std::nullopt);
        // Only the end of the line is compared, as the counts of verdicts come before it.
        QVERIFY2(Health::resultLine(report).endsWith(result),
                 qPrintable(Health::summaryText(report)));
    }

    void summaryText()
    {
        // A limit of -5 leaves directivity 9.54 - 5 = 4.54 dB, which is a plain pass, where 2.54
        // dB in the JSON test was a warning.
        const HealthReport report = Health::check(
            reading,
            profile(R"({"name": "bench", "limits": [{"term": "directivity", "max_db": -5}]})"),
            std::nullopt);
        const QString text = Health::summaryText(report);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY2(lines.at(0).startsWith(QLatin1String("Term")), qPrintable(text));
        // The columns are name, verdict, margin, frequency in megahertz and change. The widths are
        // left open, and the dash stands for no change, as there is no reference.
        QVERIFY2(lines.at(1).contains(QRegularExpression(
                     QStringLiteral("^Directivity Port 1 +pass +\\+4\\.54 +100 +- "))),
                 qPrintable(text));
        QVERIFY2(lines.at(3).contains(
                     QRegularExpression(QStringLiteral("^Forward Isolation +not checked "))),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Profile: bench")), qPrintable(text));
        // The counts add up to the three terms. Two unchecked terms don't stop the calibration
        // from passing, as long as one was checked and none failed.
        QVERIFY2(text.contains(QLatin1String("1 pass, 0 warn, 0 fail, 0 omitted, 2 not checked. "
                                             "The calibration passes.")),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(tst_HealthReport)
#include "tst_healthreport.moc"
