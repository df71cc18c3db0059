// SPDX-License-Identifier: GPL-3.0-or-later
// Turning the instrument's replies into error-term numbers, and the rules that depend on the
// calibration: which terms are read, how their charts are ranged and laid out.

#include "core/terms/calibration.h"
#include "core/terms/catalogue.h"
#include "core/terms/termdata.h"
#include "gui/charts/axisrange.h"
#include "gui/charts/graphlayout.h"

#include <QTest>

#include <cmath>
#include <limits>

using Doubles = QVector<double>;

// Feeds reply strings to TermData and Calibration and plain numbers to the chart helpers, then
// compares the results with tables of expected values. QtTest runs a slot once for each row that
// its partner ending in _data adds, and QFETCH picks columns by name, so names and types must
// agree in both. Slots that need a TermData build their own, so no parsed state passes from one
// row to the next. The term numbers expected for a calibration state are positions in the
// catalogue, whose order is checked here too.
class tst_TermData : public QObject
{
    Q_OBJECT

private slots:
    void sweepLimits_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<double>("startMHz");
        QTest::addColumn<double>("stopMHz");
        QTest::newRow("ordinary") << "100000000\n"
                                  << "8500000000\n"
                                  << 100.0 << 8500.0;
        // Replies are in Hz and the fields in MHz. A stop of 200000 Hz gives 0 instead of 0.2,
        // while a start of 100000 Hz, though lower, is still converted to 0.1: the floor applies
        // to the stop alone.
        QTest::newRow("stop at the floor is zero") << "100000"
                                                   << "200000" << 0.1 << 0.0;
        // One hertz more is converted as usual, so the floor itself belongs to the zeroed side.
        QTest::newRow("stop just above the floor") << "100000"
                                                   << "200001" << 0.1 << 0.200001;
        QTest::newRow("unreadable keeps the old values") << "ERR\n"
                                                         << "" << 1.0 << 2.0;
    }

    void sweepLimits()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(double, startMHz);
        QFETCH(double, stopMHz);
        TermData data;
        // These starting values are what the unreadable row expects back, which shows that a
        // failed parse leaves the fields alone instead of zeroing them.
        data.startMHz = 1;
        data.stopMHz = 2;
        data.parseStartFrequency(start);
        data.parseStopFrequency(stop);
        QCOMPARE(data.startMHz, startMHz);
        QCOMPARE(data.stopMHz, stopMHz);
    }

    void frequencies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Doubles>("mhz");
        QTest::newRow("two points") << "1e9,2e9\n" << true << Doubles { 1000, 2000 };
        QTest::newRow("blanks around fields") << " 1e6 , 2.5e6\n" << true << Doubles { 1, 2.5 };
        // One readable number is still refused: a frequency list needs at least two fields.
        QTest::newRow("single field") << "1e9\n" << false << Doubles {};
        QTest::newRow("only a line feed") << "\n" << false << Doubles {};
        QTest::newRow("empty field in the middle") << "1e9,,3e9\n" << false << Doubles {};
        QTest::newRow("text field") << "1e9,ERR,3e9\n" << false << Doubles {};
        // The second field has a no-break space between its digits. It must fail as a whole, not
        // be read as 2 or 2000, and as UTF-8 that space takes two bytes, so the byte path meets it
        // in another form.
        QTest::newRow("decimal comma is not a number") << "1e9,2\u00A0000\n" << false << Doubles {};
    }

    void frequencies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(Doubles, mhz);
        // The reply as text and as the bytes received give the same.
        for (bool asBytes : { false, true }) {
            TermData data;
            // The failing rows expect an empty list, so these three values must be gone even when
            // the reply is refused. This differs from the sweep limits, which keep their old
            // values.
            data.frequenciesMHz = { 7, 8, 9 }; // from an earlier reply
            QCOMPARE(asBytes ? data.parseValues(reply.toUtf8(), ValueKind::Frequencies)
                             : data.parseValues(reply, ValueKind::Frequencies),
                     ok);
            QCOMPARE(data.frequenciesMHz, mhz);
        }
    }

    void complexPairs_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Doubles>("db");
        QTest::addColumn<QVector<QPointF>>("complex");
        // Each pair is a real and an imaginary part, and its dB value is 20 log10 of the
        // magnitude: 0.6 and 0.8 give magnitude 1 and so 0 dB, 0.03 and 0.04 give 0.05 and so
        // about -26 dB.
        QTest::newRow("two values") << "0.6,0.8,0.03,0.04\n"
                                    << true << Doubles { 0, 20 * std::log10(0.05) }
                                    << QVector<QPointF> { { 0.6, 0.8 }, { 0.03, 0.04 } };
        // The lone 0.5 has no imaginary part, so it adds no value, yet the reply still counts as
        // read.
        QTest::newRow("odd count drops the last real part")
            << "0.6,0.8,0.5\n"
            << true << Doubles { 0 } << QVector<QPointF> { { 0.6, 0.8 } };
        // A magnitude of 0 is a valid value whose logarithm is minus infinity. It stays in the
        // list so that the dB values keep matching the frequencies by position.
        QTest::newRow("zero is minus infinity")
            << "0,0,1,0\n"
            << true << Doubles { -std::numeric_limits<double>::infinity(), 0 }
            << QVector<QPointF> { { 0, 0 }, { 1, 0 } };
        QTest::newRow("empty reply") << "" << false << Doubles {} << QVector<QPointF> {};
        QTest::newRow("bad field keeps nothing, not even the values before it")
            << "0.6,0.8,ERR,0.04\n"
            << false << Doubles {} << QVector<QPointF> {};
    }

    void complexPairs()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(Doubles, db);
        QFETCH(QVector<QPointF>, complex);
        for (bool asBytes : { false, true }) {
            TermData data;
            // Both lists are filled because both must be replaced together, or emptied together
            // when the reply is refused.
            data.valuesDb = { -1, -2 }; // from an earlier reply
            data.complexValues = { { 1, 1 }, { 2, 2 } };
            QCOMPARE(asBytes ? data.parseValues(reply.toUtf8(), ValueKind::ComplexPairs)
                             : data.parseValues(reply, ValueKind::ComplexPairs),
                     ok);
            QCOMPARE(data.complexValues, complex);
            QCOMPARE(data.valuesDb.size(), db.size());
            // Comparing one number at a time lets QCOMPARE allow for rounding in the logarithm.
            // The size check before it keeps the index within both lists.
            for (int i = 0; i < db.size(); ++i)
                QCOMPARE(data.valuesDb.at(i), db.at(i));
        }
    }

    void plottedPointsAreConsistentAndFinite()
    {
        TermData data;
        // One TermData serves the whole slot: the two frequencies read here stay in place while
        // the later replies replace only the complex values.
        data.parseValues(QStringLiteral("1e9,2e9\n"), ValueKind::Frequencies);
        data.parseValues(QStringLiteral("1,0,0.1,0\n"), ValueKind::ComplexPairs);
        QCOMPARE(data.magnitudePoints(), (QVector<QPointF> { { 1000, 0 }, { 2000, -20 } }));
        // The first value is now minus infinity dB, so its point at 1000 MHz is left out, and the
        // second keeps its own frequency of 2000 MHz.
        data.parseValues(QStringLiteral("0,0,1,0\n"), ValueKind::ComplexPairs);
        QCOMPARE(data.magnitudePoints(), (QVector<QPointF> { { 2000, 0 } }));
        // One value against two frequencies cannot be paired, so no points are given at all, not
        // even for the value that is there.
        data.parseValues(QStringLiteral("1,0\n"), ValueKind::ComplexPairs);
        QVERIFY(!data.isConsistent());
        QVERIFY(data.magnitudePoints().isEmpty());
    }

    void finiteRangeIgnoresInfinity()
    {
        TermData data;
        data.valuesDb = { -std::numeric_limits<double>::infinity(), -30, -12.5,
                          std::numeric_limits<double>::quiet_NaN() };
        // Minus infinity would otherwise be the minimum, and NaN has no order, so only -30 and
        // -12.5 count.
        QCOMPARE(data.finiteValueRange().value(), std::make_pair(-30.0, -12.5));
        // With no finite value left there is no range, and the result is an empty optional instead
        // of a made-up pair.
        data.valuesDb = { -std::numeric_limits<double>::infinity() };
        QVERIFY(!data.finiteValueRange());
    }

    void calibrationState_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("off");
        QTest::addColumn<QVector<int>>("read");
        const QVector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        QTest::newRow("off") << "CAL OFF\n"
                             << "CAL OFF" << true << all;
        QTest::newRow("off ended by carriage return and line feed") << "CAL OFF\r\n"
                                                                    << "CAL OFF" << true << all;
        // The exact text CAL OFF has to be the whole first line to mean off. Here it is just the
        // first of several fields, so the state comes from the second field, F2.
        QTest::newRow("off without line feed is a field") << "CAL OFF,F2,X\n"
                                                          << "F2" << false << all;
        QTest::newRow("full two-port") << "CAL ON,F2,SOLT\n"
                                       << "F2" << false << all;
        // A one-port calibration reads just three terms. The one-path row below adds number 8,
        // which catalogueOrder shows to be Forward Transmission Tracking.
        QTest::newRow("one-port") << "CAL ON,F1,SOL\n"
                                  << "F1" << false << QVector<int> { 0, 2, 6 };
        QTest::newRow("one-path") << "CAL ON,OP,SOLR\n"
                                  << "OP" << false << QVector<int> { 0, 2, 6, 8 };
        // The state contains both marks, and the shorter F1 list without number 8 is expected, so
        // F1 has to be tested before OP.
        QTest::newRow("F1 wins over OP") << "CAL ON,OP F1\n"
                                         << "OP F1" << false << QVector<int> { 0, 2, 6 };
        QTest::newRow("unknown kind reads all") << "CAL ON,TRL\r\n"
                                                << "TRL" << false << all;
        // Without a second field the state is empty, and an empty state counts as off even though
        // the reply says CAL ON.
        QTest::newRow("single field") << "CAL ON\n"
                                      << "" << true << all;
        QTest::newRow("nothing") << ""
                                 << "" << true << all;
    }

    void calibrationState()
    {
        QFETCH(QString, reply);
        QFETCH(QString, state);
        QFETCH(bool, off);
        QFETCH(QVector<int>, read);
        QCOMPARE(Calibration::stateFromReply(reply), state);
        QCOMPARE(Calibration::isOff(state), off);
        // The terms to read are asked for only when a calibration is on, so the last column has no
        // effect in rows marked off.
        if (!off)
            QCOMPARE(Calibration::termsToRead(state), read);
    }

    void catalogueOrder()
    {
        const Catalogue &catalogue = errorTermCatalogue();
        QCOMPARE(catalogue.size(), 12);
        // Terms are chosen by number, so moving an entry would make the same number read another
        // term. The samples tie a query to its title at the start, middle and end.
        QCOMPARE(catalogue.at(0),
                 qMakePair(QStringLiteral("SENS1:CORR:COEF:DATA? ED,1,1"),
                           QStringLiteral("Directivity Port 1")));
        QCOMPARE(catalogue.at(4).first, QStringLiteral("SENS1:CORR:COEF:DATA? EL,2,1"));
        QCOMPARE(catalogue.at(4).second, QStringLiteral("Load Match Port 1"));
        QCOMPARE(catalogue.at(8).second, QStringLiteral("Forward Transmission Tracking"));
        QCOMPARE(catalogue.at(11),
                 qMakePair(QStringLiteral("SENS1:CORR:COEF:DATA? EX,1,2"),
                           QStringLiteral("Reverse Isolation")));
    }

    void yAxisRange_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // Limits are rounded outwards to a step of 0.5 dB up to a span of 40 dB, and of 5 dB
        // beyond it. This row and the next stand on either side of that border: -40.1 goes down to
        // -45, not to -40.5.
        QTest::newRow("span of exactly 40 dB, half-dB steps") << -40.0 << 0.0 << -40.0 << 0.0;
        QTest::newRow("span of 40.1 dB, 5 dB steps") << -40.1 << 0.0 << -45.0 << 0.0;
        QTest::newRow("narrow") << -43.2 << -12.7 << -43.5 << -12.5;
        QTest::newRow("wide") << -80.3 << -20.1 << -85.0 << -20.0;
        // Rounding -3.5 outwards gives -3.5 twice, an axis without height, so one step is added on
        // each side. The value -3.2 below needs no such widening, since rounding already parts its
        // limits.
        QTest::newRow("single value on a step") << -3.5 << -3.5 << -4.0 << -3.0;
        QTest::newRow("ideal tracking of exactly 0 dB") << 0.0 << 0.0 << -0.5 << 0.5;
        QTest::newRow("single value between steps") << -3.2 << -3.2 << -3.5 << -3.0;
        QTest::newRow("positive values") << 0.2 << 1.3 << 0.0 << 1.5;
    }

    void yAxisRange()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, lower);
        QFETCH(double, upper);
        // The leading colons reach the free function, which the slot of the same name would
        // otherwise hide.
        QCOMPARE(::yAxisRange(min, max), qMakePair(lower, upper));
    }

    void graphCells_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("cells"); // page:row,column[xrowspan] per term
        QTest::addColumn<bool>("secondPage");
        // Rows count from 1 and columns from 0. The third term would leave a gap beneath it, so it
        // starts in row 1 and spans two rows.
        QTest::newRow("one-port: third term over two rows") << 3 << "0:1,0 0:2,0 0:1,1x2" << false;
        QTest::newRow("one-path: two by two") << 4 << "0:1,0 0:2,0 0:1,1 0:2,1" << false;
        // Cells fill downwards, then to the right, six to a page, so the seventh term opens page 1
        // in its first cell.
        QTest::newRow("full two-port")
            << 12 << "0:1,0 0:2,0 0:1,1 0:2,1 0:1,2 0:2,2 1:1,0 1:2,0 1:1,1 1:2,1 1:1,2 1:2,2"
            << true;
    }

    void graphCells()
    {
        QFETCH(int, count);
        QFETCH(QString, cells);
        QFETCH(bool, secondPage);
        QStringList described;
        for (const GraphCell &cell : ::graphCells(count)) {
            // The text form has no place for the column span, so it is checked apart.
            QCOMPARE(cell.columnSpan, 1);
            described.append(
                QStringLiteral("%1:%2,%3%4")
                    .arg(cell.page)
                    .arg(cell.row)
                    .arg(cell.column)
                    .arg(cell.rowSpan > 1 ? QStringLiteral("x%1").arg(cell.rowSpan) : QString()));
        }
        QCOMPARE(described.join(QLatin1Char(' ')), cells);
        QCOMPARE(usesSecondPage(count), secondPage);
    }
};

QTEST_APPLESS_MAIN(tst_TermData)
#include "tst_termdata.moc"
