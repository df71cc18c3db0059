// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the error terms over a real connection to the simulated analyzer, without a window.

#include "core/terms/errortermreader.h"
#include "simulatorlink.h"
#include "termmodel.h"
#include "testdata.h"

#include <QTcpSocket>
#include <QTest>

#include <complex>
#include <memory>

using namespace TestData;

// Checks a whole reading taken through a live channel: what the reader returns, what it reports as
// it goes, and which commands reach the simulator. A test sets a SimConfig on the running
// simulator, calls ErrorTermReader::read on the shared channel, and compares the outcome, the
// reading and the simulator's command log. The configuration has to be set before the read,
// because it decides the replies. The data functions feed rows to the test of the same name, and
// the status column needs this metatype declaration to travel through QFETCH.
Q_DECLARE_METATYPE(ReadOutcome::Status)

class tst_ErrorTermReader : public QObject, private SimulatorLink
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so a row that
    // loses its connection or leaves the stream out of step can't affect the next one.
    void init() { QVERIFY(openLink(400)); }
    void cleanup() { closeLink(); }

    void readsWhatTheCalibrationProvides_data()
    {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("names");
        // The expected catalogue indexes in the order the reader reports them. They start with -1,
        // which is no term's index, and then give one index per term read.
        QTest::addColumn<QList<int>>("progress");

        QTest::newRow("full two-port")
            << "CAL ON,F2,SOLT"
            << "F2" << AllNames << QList<int> { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        // The indexes are positions in the full catalogue, not a running count: the three one-port
        // terms sit at 0, 2 and 6, so progress jumps.
        QTest::newRow("one-port") << "CAL ON,F1,SOL"
                                  << "F1" << OnePortNames << QList<int> { -1, 0, 2, 6 };
        QTest::newRow("one-path") << "CAL ON,OP,SOLR"
                                  << "OP" << OnePathNames << QList<int> { -1, 0, 2, 6, 8 };
        // The reply names both kinds, and the shorter list is expected: three terms, without the
        // index 8 that the one-path row adds.
        QTest::newRow("one-port wins over one-path")
            << "CAL ON,OP F1,X"
            << "OP F1" << OnePortNames << QList<int> { -1, 0, 2, 6 };
        // Text after the calibration kind must not change which terms are read, yet it has to be
        // kept in the state, here "F2 1-2".
        QTest::newRow("state with ports")
            << "CAL ON,F2 1-2,SOLT"
            << "F2 1-2" << AllNames << QList<int> { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    }

    void readsWhatTheCalibrationProvides()
    {
        QFETCH(QString, calibration);
        QFETCH(QString, state);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, progress);
        SimConfig config;
        config.calReply = calibration;
        simulator->setConfig(config);

        ErrorTermReading reading;
        QList<int> reported;
        // The callback runs during the read, so the list it fills can be compared as soon as the
        // call returns.
        const ReadOutcome outcome
            = ErrorTermReader::read(*channel, &reading, [&](const ReadProgress &step) {
                  reported.append(step.catalogueIndex);
              });

        QCOMPARE(outcome.status, ReadOutcome::Status::Complete);
        // The run ends with its closing check.
        QCOMPARE(simulator->receivedCommands(),
                 SweepAndCalibrationQueries + termQueries(names) + QStringList { "*OPC?" });
        QCOMPARE(reading.calibrationState, state);
        // The raw reply keeps its line end, while the state above is the extracted middle field:
        // "CAL ON,F2,SOLT" gives "F2".
        QCOMPARE(reading.calibrationReply, calibration + '\n');
        QStringList read;
        for (const TermReading &term : reading.terms)
            read.append(term.name);
        QCOMPARE(read, names);
        QCOMPARE(reported, progress);
        QVERIFY(reading.takenAt.isValid());
        QCOMPARE(reading.firstUnparsedQuery(), QString());
    }

    // The values are those the instrument sent, digit for digit, and every term shares the
    // one parsed sweep.
    void holdsWhatTheInstrumentSent()
    {
        SimConfig config;
        config.points = 1001;
        // Start and stop are set in hertz and held in megahertz, so 300e3 must come back as 0.3
        // and 13.5e9 as 13500.
        config.startHz = 300e3;
        config.stopHz = 13.5e9;
        simulator->setConfig(config);
        const InstrumentModel model(config);
        const QVector<double> hertz = model.frequencies();

        ErrorTermReading reading;
        QCOMPARE(ErrorTermReader::read(*channel, &reading).status, ReadOutcome::Status::Complete);

        QCOMPARE(reading.points(), 1001);
        QCOMPARE(reading.sweep.startMHz, 0.3);
        QCOMPARE(reading.sweep.stopMHz, 13500.0);
        QVERIFY(reading.sweep.frequenciesHz == hertz);
        for (const TermReading &term : reading.terms) {
            QVERIFY(term.parsed);
            // This compares addresses, not numbers. It holds only while a term's vector shares its
            // data with the sweep's; constData is used because it doesn't detach a shared vector.
            QCOMPARE(term.data.frequenciesMHz.constData(),
                     reading.sweep.frequenciesMHz.constData());
            // The model has its own index for a term, so the name goes through its query parameter
            // instead of using the term's position in the reading.
            const int index = TermModel::termIndex(queryParameter(term.name));
            for (int i = 0; i < hertz.size(); ++i) {
                const std::complex<double> sent = TermModel::termValue(index, hertz.at(i), i);
                const QPointF held = term.data.complexValues.at(i);
                // Compared with != because QCOMPARE accepts doubles that are merely close, and a
                // lost last digit has to fail here.
                if (held.x() != sent.real() || held.y() != sent.imag())
                    QFAIL(qPrintable(QStringLiteral("%1 point %2").arg(term.name).arg(i)));
            }
        }
    }

    void endsEarlyAndSaysWhy_data()
    {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QStringList>("silent");
        // The rows that keep the connection open give 0; a positive number makes the simulator
        // close after that many commands.
        QTest::addColumn<int>("closeAfter");
        QTest::addColumn<ReadOutcome::Status>("status");
        QTest::addColumn<QString>("query");
        // How many commands reached the simulator, which shows where the reading stopped.
        QTest::addColumn<int>("commands");

        // The calibration query is the fourth command, as the silent row for it shows. A count of
        // 5 therefore means that one more command follows it, though no term is wanted.
        QTest::newRow("calibration off") << "CAL OFF" << QStringList() << 0
                                         << ReadOutcome::Status::NoCalibration << QString() << 5;
        QTest::newRow("empty calibration reply")
            << "" << QStringList() << 0 << ReadOutcome::Status::NoCalibration << QString() << 5;
        QTest::newRow("silent frequency list")
            << "CAL ON,F2,SOLT" << QStringList { "SENS1:FREQ:DATA?" } << 0
            << ReadOutcome::Status::NoAnswer << "SENS1:FREQ:DATA?" << 3;
        QTest::newRow("silent calibration query")
            << "CAL ON,F2,SOLT" << QStringList { "SENS:CORR:INF? 1,1" } << 0
            << ReadOutcome::Status::NoAnswer << "SENS:CORR:INF? 1,1" << 4;
        // Four commands come before the terms, and Source Match Port 1 is the second one-port
        // term, so the reading stops at command 4 + 2 = 6.
        QTest::newRow("silent term")
            << "CAL ON,F1,SOL" << QStringList { TermQuery + "ES,1,1" } << 0
            << ReadOutcome::Status::NoAnswer << QString(TermQuery + "ES,1,1") << 6;
        // One field can't be split into a state, so this is a bad reply that names its query,
        // unlike the empty reply above, which counts as no calibration.
        QTest::newRow("calibration reply of one field")
            << "1e9" << QStringList() << 0 << ReadOutcome::Status::BadReply << "SENS:CORR:INF? 1,1"
            << 4;
        // A lost connection is not blamed on a query, so the query stays empty even though terms
        // were being read.
        QTest::newRow("connection closed while reading terms")
            << "CAL ON,F2,SOLT" << QStringList() << 7 << ReadOutcome::Status::ConnectionLost
            << QString() << 7;
        QTest::newRow("connection closed at once")
            << "CAL ON,F2,SOLT" << QStringList() << 1 << ReadOutcome::Status::ConnectionLost
            << QString() << 1;
    }

    void endsEarlyAndSaysWhy()
    {
        QFETCH(QString, calibration);
        QFETCH(QStringList, silent);
        QFETCH(int, closeAfter);
        QFETCH(ReadOutcome::Status, status);
        QFETCH(QString, query);
        QFETCH(int, commands);
        SimConfig config;
        config.calReply = calibration;
        config.noReply = silent;
        config.closeAfter = closeAfter;
        simulator->setConfig(config);

        ErrorTermReading reading;
        const ReadOutcome outcome = ErrorTermReader::read(*channel, &reading);

        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.query, query);
        QCOMPARE(simulator->receivedCommands().size(), commands);
        // The time is set only on a complete reading, so callers can't take a partial one for a
        // finished one by its date.
        QVERIFY(!reading.takenAt.isValid());
    }

    void notConnectedSendsNothing()
    {
        // abort drops the connection at once, without the orderly close that would first send
        // pending data.
        socket->abort();
        ErrorTermReading reading;
        QCOMPARE(ErrorTermReader::read(*channel, &reading).status,
                 ReadOutcome::Status::ConnectionLost);
        // Gives bytes sent by mistake time to arrive; without the wait, an empty log would prove
        // nothing.
        QTest::qWait(50);
        QCOMPARE(simulator->receivedCommands(), QStringList());
    }

    // A frequency list with a value that is not a number leaves nothing usable: the reading
    // fails as a bad reply naming the query, and the stream is brought back in step before the
    // next reading, which is complete.
    void listThatIsNotNumbersFailsTheReading_data()
    {
        QTest::addColumn<bool>("badField");
        QTest::addColumn<ReadOutcome::Status>("status");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("terms");

        QTest::newRow("every list spoilt")
            << true << ReadOutcome::Status::BadReply << "SENS1:FREQ:DATA?" << 0;
        // The control row: the same steps with sound replies, so that the failure above can be put
        // down to the spoilt field alone.
        QTest::newRow("all parse") << false << ReadOutcome::Status::Complete << QString() << 12;
    }

    void listThatIsNotNumbersFailsTheReading()
    {
        QFETCH(bool, badField);
        QFETCH(ReadOutcome::Status, status);
        QFETCH(QString, query);
        QFETCH(int, terms);
        SimConfig config;
        config.badField = badField;
        simulator->setConfig(config);

        ErrorTermReading reading;
        const ReadOutcome outcome = ErrorTermReader::read(*channel, &reading);

        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.query, query);
        QCOMPARE(reading.terms.size(), terms);
        // Nothing is listed as left out, because the reading fails on the frequency list before it
        // has a term to leave out.
        QCOMPARE(reading.leftOut.size(), 0);
        QCOMPARE(reading.firstUnparsedQuery(), badField ? query : QString());
        // Not a count of values that does not fit, but a value that is not a number.
        QCOMPARE(outcome.values, outcome.expectedValues);
        // After the bad reply the channel is known to be out of step. The second read below uses
        // the same channel without reconnecting, so it passes only if the reader recovers by
        // itself.
        QCOMPARE(channel->isInStep(), !badField);

        simulator->setConfig(SimConfig());
        ErrorTermReading next;
        QCOMPARE(ErrorTermReader::read(*channel, &next).status, ReadOutcome::Status::Complete);
        QCOMPARE(next.terms.size(), 12);
    }
};

// Runs the tests with a core application, which gives the socket its event loop but needs no
// display.
QTEST_GUILESS_MAIN(tst_ErrorTermReader)
#include "tst_errortermreader.moc"
