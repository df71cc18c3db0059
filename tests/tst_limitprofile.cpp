// SPDX-License-Identifier: GPL-3.0-or-later
// Limit profiles: what is accepted, what is refused and with which message, and which terms a
// limit applies to.

#include "core/health/limitprofile.h"

#include <QTest>

// Feeds JSON texts to LimitProfiles::parse and checks the two sides of its ProfileResult: a filled
// profile when the text is accepted, an error message and no profile when it is refused. Further
// tests ask a single Limit which term names and which frequencies it applies to, and load profiles
// from a missing file and from the default. The tests share no state, so their order does not
// matter. Those with a _data() partner run once for each of its rows.
class tst_LimitProfile : public QObject
{
    Q_OBJECT

private slots:
    void acceptsTheDocumentedShape()
    {
        const ProfileResult result = LimitProfiles::parse(R"({
          "name": "Typical 3.5 mm coaxial test set",
          "limits": [
            { "term": "directivity", "max_db": -30, "from_hz": 1e9, "to_hz": 6e9 },
            { "term": "Load Match Port 2", "max_db": -20 },
            { "term": "reflection tracking", "min_db": -10 }
          ]
        })");
        // A failed check returns from the test, so the dereference below is reached only with a
        // profile, and the parser's own message explains the failure.
        QVERIFY2(result.profile, qPrintable(result.error));
        const LimitProfile &profile = *result.profile;
        QCOMPARE(profile.name, QStringLiteral("Typical 3.5 mm coaxial test set"));
        // The text has no "warn_margin_db", so this is the default.
        QCOMPARE(profile.warnMarginDb, 3.0);
        QCOMPARE(profile.limits.size(), 3);
        const Limit &band = profile.limits.at(0);
        // "directivity" is a kind, which is not tied to a port, while "Load Match Port 2" further
        // down is the display name of one term.
        QVERIFY(band.isKind);
        QCOMPARE(*band.maxDb, -30.0);
        // A bound that is not written stays unset instead of becoming 0, which would be a real
        // limit of 0 dB.
        QVERIFY(!band.minDb);
        QCOMPARE(*band.fromHz, 1e9);
        QCOMPARE(*band.toHz, 6e9);
        QVERIFY(!profile.limits.at(1).isKind);
        QVERIFY(!profile.limits.at(1).fromHz && !profile.limits.at(1).toHz);
        QCOMPARE(*profile.limits.at(2).minDb, -10.0);
    }

    void refusesAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // The comma is missing after "isolation" on the third line of the text. The column number
        // is left out of the expected message, so the test does not depend on where exactly the
        // reader stops.
        QTest::newRow("not JSON, with its place")
            << QByteArray("{\n  \"limits\": [\n    { \"term\": \"isolation\" \"max_db\": -60 }\n]}")
            << "not valid JSON at line 3, column";
        QTest::newRow("not an object") << QByteArray("[]") << "a profile is a JSON object";
        QTest::newRow("no limits") << QByteArray(R"({"name": "x"})") << "\"limits\" is missing";
        // The index in messages counts from 0, so limits[1] is the second entry; the good first
        // one must not lead to a partial profile.
        QTest::newRow("unknown kind, after a good limit")
            << QByteArray(R"({"limits": [{"term": "directivity", "max_db": -20},
                                          {"term": "crosstalk", "max_db": -60}]})")
            << "limits[1] (\"crosstalk\"): unknown term or kind";
        // Display names must match in case, unlike kinds, for which termsALimitAppliesTo() accepts
        // "Load MATCH".
        QTest::newRow("display name in the wrong case")
            << QByteArray(R"({"limits": [{"term": "load match port 2", "max_db": -20}]})")
            << "limits[0] (\"load match port 2\"): unknown term or kind";
        QTest::newRow("no term") << QByteArray(R"({"limits": [{"max_db": -20}]})")
                                 << "limits[0]: \"term\" is missing";
        // A band alone gives nothing to check. An "omission" entry alone is enough, as the load
        // match limit in readsNotesChangesAndTheJumpRule() shows.
        QTest::newRow("no limit value")
            << QByteArray(R"({"limits": [{"term": "isolation", "from_hz": 1e9}]})")
            << "limits[0] (\"isolation\"): no limit value";
        // A number in quotes is refused, not converted.
        QTest::newRow("limit value as text")
            << QByteArray(R"({"limits": [{"term": "isolation", "max_db": "-60"}]})")
            << "limits[0] (\"isolation\"): \"max_db\" is not a number";
        // Frequencies appear in the message written out in full, so 6e9 becomes 6000000000.
        QTest::newRow("band upside down") << QByteArray(
            R"({"limits": [{"term": "isolation", "max_db": -60, "from_hz": 6e9, "to_hz": 1e9}]})")
                                          << "limits[0] (\"isolation\"): from_hz 6000000000 is "
                                             "above to_hz 1000000000";
        // No value can be at least -50 and at most -60, so such a limit could not be met.
        QTest::newRow("lower limit above upper limit")
            << QByteArray(R"({"limits": [{"term": "isolation", "min_db": -50, "max_db": -60}]})")
            << "min_db -50 is above max_db -60";
        QTest::newRow("a typo in a key, which would widen a band")
            << QByteArray("{\"limits\": [\n  {\"term\": \"isolation\", \"max_db\": -60,\n"
                          "   \"frm_hz\": 1e9}]}")
            << "line 3: unknown key \"frm_hz\" in limits[0]; did you mean \"from_hz\"?";
        // Keeping the last value would loosen the limit from -60 dB to -20 dB without a word.
        QTest::newRow("a key written twice, of which the reader keeps the last")
            << QByteArray("{\"limits\": [{\"term\": \"isolation\",\n"
                          "  \"max_db\": -60, \"max_db\": -20}]}")
            << "line 2: \"max_db\" is written twice in limits[0]";
        QTest::newRow("an unknown key at the top")
            << QByteArray(R"({"warn_margin": 2, "limits": []})")
            << "line 1: unknown key \"warn_margin\" in the profile; did you mean "
               "\"warn_margin_db\"?";
        // "bands" is an unknown key too, but the version is what must be reported: a newer profile
        // may well hold keys this program does not know.
        QTest::newRow("a newer format")
            << QByteArray(R"({"format_version": 2, "limits": [], "bands": []})")
            << "the profile is of format_version 2, newer than this program reads (1)";
        QTest::newRow("omission neither allowed nor failing")
            << QByteArray(R"({"limits": [{"term": "isolation", "omission": "yes"}]})")
            << "\"omission\" is \"allowed\" or \"fails\"";
        // The bound itself is excluded: 0 is already refused.
        QTest::newRow("a jump rule factor of 0")
            << QByteArray(R"({"jump_rule": {"factor": 0}, "limits": []})")
            << "jump_rule: \"factor\" is above 0";
        QTest::newRow("negative warn margin")
            << QByteArray(R"({"warn_margin_db": -1, "limits": []})")
            << "warn_margin_db -1 is below 0";
    }

    void refusesAsAWhole()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const ProfileResult result = LimitProfiles::parse(json);
        QVERIFY(!result.profile);
        // Only a part of the message is compared, so a row can leave out the wording around it.
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
    }

    // Notes are free in every object; the change limits, omission and the jump rule's
    // thresholds are read.
    void readsNotesChangesAndTheJumpRule()
    {
        // "comment" and keys starting with "x_" are accepted at every level used here, whatever
        // they hold: the "max_db" inside "x_owner" is neither read as a limit nor refused as an
        // unknown key.
        const ProfileResult result = LimitProfiles::parse(R"({
          "format_version": 1, "comment": "bench 3", "x_owner": {"name": "lab", "max_db": 1},
          "jump_rule": { "factor": 8, "min_step_db": 2, "comment": "noisy set" },
          "limits": [
            { "term": "transmission tracking", "max_change_db": 0.5, "max_change_deg": 10,
              "x_why": "cables", "comment": "c" },
            { "term": "directivity", "max_change_vector_db": -30 },
            { "term": "load match", "omission": "allowed" }
          ]
        })");
        QVERIFY2(result.profile, qPrintable(result.error));
        const LimitProfile &profile = *result.profile;
        QCOMPARE(profile.jumpRule.factor, 8.0);
        QCOMPARE(profile.jumpRule.minimumDb, 2.0);
        // The text sets no threshold in degrees, so the default remains. Comparing with a fresh
        // JumpRule keeps the test valid when that default changes.
        QCOMPARE(profile.jumpRule.minimumDeg, JumpRule().minimumDeg);
        QCOMPARE(*profile.limits.at(0).maxChangeDb, 0.5);
        QCOMPARE(*profile.limits.at(0).maxChangeDeg, 10.0);
        QCOMPARE(*profile.limits.at(1).maxChangeVectorDb, -30.0);
        // The optional keeps a limit that says nothing about omission apart from one that decides
        // it.
        QCOMPARE(profile.limits.at(2).omissionAllowed, std::optional<bool>(true));
    }

    void fileMessagesNameTheFile()
    {
        const ProfileResult missing = LimitProfiles::load(QStringLiteral("no-such-profile.json"));
        QVERIFY(!missing.profile);
        // Only the prefix is fixed, the file name as it was passed in; the reason after it is left
        // open.
        QVERIFY2(missing.error.startsWith(QLatin1String("no-such-profile.json: ")),
                 qPrintable(missing.error));
    }

    void termsALimitAppliesTo_data()
    {
        QTest::addColumn<QString>("limitTerm");
        QTest::addColumn<QString>("termName");
        QTest::addColumn<bool>("applies");
        QTest::newRow("kind in any case") << "Load MATCH"
                                          << "Load Match Port 1" << true;
        QTest::newRow("kind, other port") << "load match"
                                          << "Load Match Port 2" << true;
        QTest::newRow("kind, other kind") << "load match"
                                          << "Source Match Port 2" << false;
        QTest::newRow("transmission kind") << "transmission tracking"
                                           << "Reverse Transmission Tracking" << true;
        // Both names end in "tracking", so a match on that shared word alone would fail here.
        QTest::newRow("reflection is not transmission") << "reflection tracking"
                                                        << "Forward Transmission Tracking" << false;
        QTest::newRow("isolation kind") << "isolation"
                                        << "Forward Isolation" << true;
        QTest::newRow("display name") << "Load Match Port 2"
                                      << "Load Match Port 2" << true;
        // A display name is bound to its port, whereas the kind "load match" above applies to
        // ports 1 and 2 alike.
        QTest::newRow("display name, other port") << "Load Match Port 2"
                                                  << "Load Match Port 1" << false;
    }

    void termsALimitAppliesTo()
    {
        QFETCH(QString, limitTerm);
        QFETCH(QString, termName);
        QFETCH(bool, applies);
        // The limit goes through the parser so that it is classed as kind or display name just as
        // in a real profile. "max_db" is there because a limit without a value is refused; its 0
        // plays no part.
        const ProfileResult result = LimitProfiles::parse(
            QStringLiteral(R"({"limits": [{"term": "%1", "max_db": 0}]})").arg(limitTerm).toUtf8());
        QVERIFY2(result.profile, qPrintable(result.error));
        QCOMPARE(result.profile->limits.first().appliesTo(termName), applies);
    }

    void bandIsInclusiveThroughUnitRounding()
    {
        Limit limit;
        limit.fromHz = 123456789;
        limit.toHz = 2e9;
        // The sweep is held in megahertz; the way back to hertz may be off by the last bit.
        QVERIFY(limit.covers(123.456789 * 1e6));
        QVERIFY(limit.covers(2e9));
        // The tolerance must stay tiny: 1 Hz below the lower edge, about 8 parts in a billion, is
        // already outside, and so is 1 kHz above the upper edge.
        QVERIFY(!limit.covers(123456788));
        QVERIFY(!limit.covers(2.000001e9));
    }

    void shipsADefaultProfile()
    {
        const ProfileResult result = LimitProfiles::loadDefault();
        QVERIFY2(result.profile, qPrintable(result.error));
        QVERIFY(!result.profile->name.isEmpty());
        QVERIFY(!result.profile->comment.isEmpty());
        // Every kind of term is covered, so no term of a full calibration stays unchecked.
        for (const QString &kind : LimitProfiles::kinds()) {
            // The kind's own name stands in for a term name, so each kind needs at least one limit
            // that applies to it; a kind added to kinds() without one fails here.
            const bool covered
                = std::any_of(result.profile->limits.cbegin(), result.profile->limits.cend(),
                              [&kind](const Limit &limit) { return limit.appliesTo(kind); });
            QVERIFY2(covered, qPrintable(kind));
        }
    }
};

QTEST_GUILESS_MAIN(tst_LimitProfile)
#include "tst_limitprofile.moc"
