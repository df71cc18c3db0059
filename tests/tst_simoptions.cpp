// SPDX-License-Identifier: GPL-3.0-or-later
#include "simclient.h"
#include "simconfig.h"
#include "simoptions.h"
#include "simserver.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The simulated analyzer's command line: the options read into its configuration, and the
// executable as built, answering on TCP or failing at start.
class TstSimOptions : public QObject
{
    Q_OBJECT

private slots:
    void optionsFillConfig();
    void optionsRejectBadValues_data();
    void optionsRejectBadValues();
    void executableAnswersAndLogs();
    void executableFails_data();
    void executableFails();
};

// Sets the options in one command line and follows each into its field, so a value that lands in
// the wrong field is noticed.
void TstSimOptions::optionsFillConfig()
{
    const QStringList arguments = { "vna-sim",
                                    "--port=6000",
                                    "--manufacturer=Maker",
                                    "--model=HZ8721",
                                    "--serial=000000123",
                                    "--version=1.2.3",
                                    "--temperature=-4.25",
                                    "--start=3e5",
                                    "--stop=6e9",
                                    "--points=1001",
                                    "--bandwidth=100",
                                    "--cal-kit=Kit B",
                                    "--cal=OP",
                                    "--cal-reply=CAL ON,X",
                                    "--latency=15",
                                    "--chunk=64",
                                    "--chunk-gap=7",
                                    "--nul",
                                    "--bad-field",
                                    "--bad-field-in=SENS1:FREQ:DATA?",
                                    "--no-reply=*IDN?",
                                    "--no-reply=*OPC?",
                                    "--close-after=9" };
    QCommandLineParser parser;
    SimOptions::addTo(parser);
    QVERIFY(parser.parse(arguments));
    SimConfig config;
    QString error;
    QVERIFY2(SimOptions::read(parser, &config, &error), qPrintable(error));

    QCOMPARE(config.port, quint16(6000));
    QCOMPARE(config.manufacturer, QStringLiteral("Maker"));
    QCOMPARE(config.model, QStringLiteral("HZ8721"));
    // The serial number is text: as a number it would lose its leading zeros.
    QCOMPARE(config.serial, QStringLiteral("000000123"));
    QCOMPARE(config.version, QStringLiteral("1.2.3"));
    QCOMPARE(config.temperatureC, -4.25);
    QCOMPARE(config.startHz, 3e5);
    QCOMPARE(config.stopHz, 6e9);
    QCOMPARE(config.points, 1001);
    QCOMPARE(config.ifBandwidthHz, 100.0);
    QCOMPARE(config.calKitLabel, QStringLiteral("Kit B"));
    QVERIFY(config.cal == CalKind::OnePath);
    // The reply is optional in the configuration. If it were not set, value_or would give an empty
    // string and the comparison would fail in the ordinary way.
    QCOMPARE(config.calReply.value_or(QString()), QStringLiteral("CAL ON,X"));
    QCOMPARE(config.latencyMs, 15);
    QCOMPARE(config.chunkBytes, 64);
    QCOMPARE(config.chunkGapMs, 7);
    QVERIFY(config.nul);
    QVERIFY(config.badField);
    QCOMPARE(config.badFieldIn, QStringList({ "SENS1:FREQ:DATA?" }));
    // An option given twice adds to the list, in the order of the command line, and does not
    // replace the first value.
    QCOMPARE(config.noReply, QStringList({ "*IDN?", "*OPC?" }));
    QCOMPARE(config.closeAfter, 9);
}

// The second column is a text that the error message has to contain, so that the user learns which
// option was wrong.
void TstSimOptions::optionsRejectBadValues_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("named");

    // One more than a 16-bit port number can hold; cut to 16 bits it would become 0.
    QTest::newRow("port too large") << QStringList { "--port", "65536" } << "--port";
    QTest::newRow("too few points") << QStringList { "--points", "1" } << "--points";
    // One more than the longest sweep, which has 100001 points.
    QTest::newRow("too many points") << QStringList { "--points", "100002" } << "--points";
    // The value is valid by itself and fails only against the stop frequency the configuration
    // starts with. The error is therefore about the pair, and the expected text has no dashes.
    QTest::newRow("start above stop") << QStringList { "--start", "9e9" } << "start";
    QTest::newRow("zero stop") << QStringList { "--stop", "0" } << "--stop";
    QTest::newRow("unknown calibration") << QStringList { "--cal", "F3" } << "--cal";
    QTest::newRow("latency not a number") << QStringList { "--latency", "soon" } << "--latency";
    QTest::newRow("empty chunks") << QStringList { "--chunk", "0" } << "--chunk";
    QTest::newRow("close before any command")
        << QStringList { "--close-after", "0" } << "--close-after";
}

void TstSimOptions::optionsRejectBadValues()
{
    QFETCH(QStringList, options);
    QFETCH(QString, named);

    QCommandLineParser parser;
    SimOptions::addTo(parser);
    // Parsing has to succeed, since the parser takes any text as a value. The refusal must come
    // from SimOptions::read.
    QVERIFY(parser.parse(QStringList(QStringLiteral("vna-sim")) + options));
    SimConfig config;
    QString error;
    QVERIFY(!SimOptions::read(parser, &config, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
}

void TstSimOptions::executableAnswersAndLogs()
{
    QProcess process;
    // Port 0 lets the system choose a free port, so the test cannot collide with another program.
    // The chosen port is read from the first line of output.
    process.start(QStringLiteral(VNASIM_PATH),
                  { "--port", "0", "--model", "Z82", "--serial", "12000000" });
    // The process starts in the background, and its first line shows that it is ready to accept a
    // connection. An executable that cannot be started ends in this timeout as well.
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QRegularExpressionMatch listening
        = QRegularExpression(QStringLiteral("^vna-sim listening on 127\\.0\\.0\\.1:(\\d+)\n$"))
              .match(QString::fromUtf8(process.readLine()));
    QVERIFY(listening.hasMatch());

    Client client(quint16(listening.captured(1).toUInt()));
    // The model and serial number come from the command line; the manufacturer and version are the
    // configuration's own defaults.
    QCOMPARE(client.query("*IDN?"), QByteArray("Quorvin, Z82, 12000000, 21.1.1\n"));
    // The log line comes through the process's output and the reply through TCP, so having the
    // reply does not mean that the log line has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QString logLine = QString::fromUtf8(process.readLine());
    // A log line is the time with milliseconds, a space and the command without its own line end.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\*IDN\\?\n$"))
                 .match(logLine)
                 .hasMatch(),
             qPrintable(logLine));

    // The server runs until it is stopped. Waiting afterwards makes sure that it has ended before
    // the process object is destroyed.
    process.kill();
    QVERIFY(process.waitForFinished(10000));
}

void TstSimOptions::executableFails_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("message");

    QTest::newRow("port taken") << QStringList() << true << "cannot listen";
    QTest::newRow("bad option value") << QStringList { "--points", "1" } << false << "--points";
    // Port 0 rules out a port conflict, so the stray argument is the only thing left to fail on.
    QTest::newRow("stray argument") << QStringList { "--port", "0", "stray" } << false << "stray";
}

void TstSimOptions::executableFails()
{
    QFETCH(QStringList, options);
    QFETCH(bool, portTaken);
    QFETCH(QString, message);

    // Declared outside the condition so that it holds its port until the executable has tried to
    // use it.
    SimServer occupant;
    if (portTaken) {
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        // The system picked a port for the occupant, and the executable is told to use the same
        // one.
        options << "--port" << QString::number(occupant.serverPort());
    }

    QProcess process;
    process.start(QStringLiteral(VNASIM_PATH), options);
    // An executable that wrongly started to serve would not end by itself, and this wait would
    // time out.
    QVERIFY(process.waitForFinished(10000));
    // The exit code has a meaning only after a normal exit; a crash must not pass for a reported
    // error.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // The errors go to the error stream only. A caller that waits for the listening line must find
    // nothing on the standard output.
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TstSimOptions)

#include "tst_simoptions.moc"
