// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the instrument information and changing a sweep setting over a real connection to
// the simulated analyzer, without a window.

#include "core/instrument/instrumentreader.h"
#include "core/instrument/vnainfo.h"
#include "simulatorlink.h"
#include "testdata.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace TestData;

// Drives InstrumentReader over a socket to the simulator and compares the outcome, the texts it
// yields and the exact commands the simulator received. The link is opened before each test
// function and each data row and closed after it. A test makes the simulator misbehave by handing
// it a SimConfig before the call it checks. Declaring the metatype lets a status be a column of a
// data table.
Q_DECLARE_METATYPE(ReadOutcome::Status)

class tst_InstrumentReader : public QObject, private SimulatorLink
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test skips the test function, so the tests use the channel and
    // simulator without checking them.
    void init() { QVERIFY(openLink(400)); }
    void cleanup() { closeLink(); }

    void readsTheInformation()
    {
        VnaInfo info;
        QStringList steps;
        // The callback turns each progress step into one text, so that count, total and query name
        // are compared together.
        const InstrumentReading reading
            = InstrumentReader::readInfo(*channel, &info, [&](const ReadProgress &step) {
                  steps.append(
                      QStringLiteral("%1/%2 %3").arg(step.done).arg(step.total).arg(step.name));
              });

        QCOMPARE(reading.outcome.status, ReadOutcome::Status::Complete);
        // Comparing the whole log checks the order of the queries and that nothing else was sent.
        QCOMPARE(simulator->receivedCommands(), InfoQueries + QStringList { "*OPC?" });
        QCOMPARE(steps.size(), 7);
        QCOMPARE(steps.first(), QStringLiteral("1/7 *IDN?"));
        QCOMPARE(steps.last(), QStringLiteral("7/7 SENS:CORR:COLL:CKIT:LAB?"));
        QCOMPARE(info.values(),
                 QStringList({ "Kelvo", "Z427", "21045123", "21.1.1", "36°C", "100MHz", "8.5GHz",
                               "201", "10kHz", "OFF", "QK-35 3.5 mm" }));
        QCOMPARE(reading.identity.maker, QStringLiteral("Quorvin"));
        QCOMPARE(reading.identity.model, QStringLiteral("Z427"));
        QCOMPARE(reading.identity.serial, QStringLiteral("21045123"));
        QCOMPARE(reading.identity.software, QStringLiteral("21.1.1"));

        // The family found switches the temperature query for the next reading.
        simulator->clearLog();
        // The same record is passed again on purpose: the family it now holds selects the query
        // with the argument 1, while an empty record leads to the plain SYST:TEMP:SENS?.
        InstrumentReader::readInfo(*channel, &info);
        // value(1) gives an empty string if the log is too short, so the comparison fails instead
        // of the index asserting.
        QCOMPARE(simulator->receivedCommands().value(1), QStringLiteral("SYST:TEMP:SENS? 1"));
    }

    void silentQueryEndsTheReading()
    {
        SimConfig config;
        // Two queries stay silent, but only the first may be reached; a reading that went on would
        // add more queries to the log.
        config.noReply = QStringList { "SYST:TEMP:SENS?", "SENS:BAND?" };
        simulator->setConfig(config);
        VnaInfo info;

        const InstrumentReading reading = InstrumentReader::readInfo(*channel, &info);

        QCOMPARE(reading.outcome.status, ReadOutcome::Status::NoAnswer);
        QCOMPARE(reading.outcome.query, QStringLiteral("SYST:TEMP:SENS?"));
        // Nothing is asked after the silent query (the channel's own queries that bring the
        // stream back in step aside).
        QStringList sent = simulator->receivedCommands();
        sent.removeAll(QStringLiteral("*OPC?"));
        QCOMPARE(sent, InfoQueries.mid(0, 2));
        // Replies that came before the silence are kept, and the rows from the silent query
        // onwards stay empty.
        QCOMPARE(info.values().at(VnaInfo::ModelRow), QStringLiteral("Z427"));
        QCOMPARE(info.values().at(VnaInfo::TemperatureRow), QString());
        QCOMPARE(info.values().at(VnaInfo::StartRow), QString());
        QCOMPARE(info.values().at(VnaInfo::KitRow), QString());
    }

    void lostConnectionKeepsTheRecord()
    {
        VnaInfo info;
        InstrumentReader::readInfo(*channel, &info);
        const QStringList before = info.values();
        SimConfig config;
        // Another model makes a partial update visible: if the interrupted reading stored its
        // first reply, the model row would change from Z427 to D4675.
        config.model = QStringLiteral("D4675");
        config.closeAfter = 3;
        simulator->setConfig(config);

        const InstrumentReading reading = InstrumentReader::readInfo(*channel, &info);

        QCOMPARE(reading.outcome.status, ReadOutcome::Status::ConnectionLost);
        QCOMPARE(info.values(), before);
    }

    void applySetting_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        // "silent" lists the queries the simulator leaves unanswered, and "sent" is the complete
        // log expected, in order.
        QTest::addColumn<QStringList>("silent");
        QTest::addColumn<ReadOutcome::Status>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("points, shown as read back")
            << int(VnaInfo::PointsRow) << "401" << QStringList() << ReadOutcome::Status::Complete
            << "401" << QStringList { "SENS:SWE:POIN 401", "SENS:SWE:POIN?", "*OPC?" };
        // The value goes out as typed, "2e9"; only the answer read back is formatted, giving
        // "2GHz".
        QTest::newRow("start, shown as a frequency")
            << int(VnaInfo::StartRow) << "2e9" << QStringList() << ReadOutcome::Status::Complete
            << "2GHz" << QStringList { "SENS:FREQ:STAR 2e9", "SENS:FREQ:STAR?", "*OPC?" };
        // A refusal still ends as Complete, so a caller sees it only in the text, here 8.5GHz
        // instead of 3GHz.
        QTest::newRow("refused value reads back the old one")
            << int(VnaInfo::StopRow) << "3GHz" << QStringList() << ReadOutcome::Status::Complete
            << "8.5GHz" << QStringList { "SENS:FREQ:STOP 3GHz", "SENS:FREQ:STOP?", "*OPC?" };
        // The setting was already sent when the read-back failed, so an empty text does not mean
        // that the instrument kept its old value.
        QTest::newRow("no read-back")
            << int(VnaInfo::BandwidthRow) << "1000" << QStringList { "SENS:BAND?" }
            << ReadOutcome::Status::NoAnswer << QString()
            << QStringList { "SENS:BAND 1000", "SENS:BAND?" };
        // The status is the same as for a silent query; the empty command list is what tells the
        // two cases apart.
        QTest::newRow("row that cannot be edited")
            << int(VnaInfo::ModelRow) << "Z82" << QStringList() << ReadOutcome::Status::NoAnswer
            << QString() << QStringList();
    }

    void applySetting()
    {
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QStringList, silent);
        QFETCH(ReadOutcome::Status, status);
        QFETCH(QString, text);
        QFETCH(QStringList, sent);
        SimConfig config;
        config.noReply = silent;
        simulator->setConfig(config);
        const VnaInfo info;

        const SettingReading setting = InstrumentReader::applySetting(*channel, info, row, value);

        QCOMPARE(setting.outcome.status, status);
        QCOMPARE(setting.text, text);
        // The simulator may log the last command only after applySetting() has returned, so the
        // comparison is repeated until it holds or times out.
        QTRY_COMPARE(simulator->receivedCommands(), sent);
    }

    void settingWhileDisconnectedSendsNothing()
    {
        socket->abort();
        const VnaInfo info;
        const SettingReading setting
            = InstrumentReader::applySetting(*channel, info, VnaInfo::PointsRow, "401");
        QCOMPARE(setting.outcome.status, ReadOutcome::Status::ConnectionLost);
        // The wait runs the event loop, giving a command sent by mistake time to reach the log
        // before it is compared with an empty list.
        QTest::qWait(50);
        QCOMPARE(simulator->receivedCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_InstrumentReader)
#include "tst_instrumentreader.moc"
