// SPDX-License-Identifier: GPL-3.0-or-later
#include "simconfig.h"
#include "simoptions.h"
#include "simserver.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace {

// The whole answer of a server with a default SimConfig, closing line feed included, so that tests
// can compare complete replies byte for byte.
const QByteArray defaultIdentity = QByteArrayLiteral("Quorvin, Z427, 21045123, 21.1.1\n");
// Ends in a blank, so a term such as "ED,1,1" is appended directly.
const QByteArray termPrefix = QByteArrayLiteral("SENS1:CORR:COEF:DATA? ");

// A client on 127.0.0.1 that keeps every read apart, so that a test sees how a reply was cut.
class Client
{
public:
    // Connecting happens in the background. What is sent before the connection stands waits in the
    // socket's buffer, so tests can send right after constructing a Client.
    explicit Client(quint16 port)
    {
        // One readyRead becomes one entry in reads, which keeps the cuts visible. The lambda holds
        // this, so a Client has to stay where it was constructed.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            const QByteArray bytes = socket.readAll();
            // Counted as bytes arrive, so waitForLines() need not scan the reads again at each
            // check.
            lineFeeds += bytes.count('\n');
            reads.append(bytes);
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    bool waitForLines(int count, int timeoutMs = 10000)
    {
        // qWaitFor keeps the event loop running, which the socket needs to deliver its reads. The
        // test is "at least count" because one read can bring several lines at once.
        return QTest::qWaitFor([this, count] { return lineFeeds >= count; }, timeoutMs);
    }

    QByteArray received() const { return reads.join(); }

    void clear()
    {
        // Both go together: a line feed still counted from an earlier reply would end the next
        // waitForLines() too early.
        reads.clear();
        lineFeeds = 0;
    }

    // This just queues the bytes. They leave once the event loop runs, for instance inside
    // waitForLines().
    void send(const QByteArray &lines) { socket.write(lines); }

    // The reply to one command through its line feed; empty when none came.
    QByteArray query(const QByteArray &command)
    {
        // Drops earlier replies so that the next line feed counted belongs to this command. A
        // reply still on its way from an earlier send() would be taken for the answer, so collect
        // such replies first.
        clear();
        send(command + '\n');
        // After the 10 seconds without a line feed the result is empty, even if part of a reply
        // came in. An expected reply ends in a line feed, so a comparison with it then fails.
        return waitForLines(1) ? received() : QByteArray();
    }

    QTcpSocket socket;
    QList<QByteArray> reads;
    int lineFeeds = 0;
};

// Splits at the commas and appends 0 for a field that is no number, so the size of the result is
// the field count even when allParsed turns false. An empty reply gives one unreadable field.
QList<double> parseNumbers(const QByteArray &reply, bool *allParsed)
{
    QList<double> numbers;
    *allParsed = true;
    for (const QString &field : QString::fromUtf8(reply).split(QLatin1Char(','))) {
        bool ok = false;
        numbers.append(field.toDouble(&ok));
        *allParsed = *allParsed && ok;
    }
    return numbers;
}

// What the analyzer's client keeps of a reply: each read up to its first zero byte.
QByteArray withoutZeroTails(const QList<QByteArray> &reads)
{
    // The reads "Quo\0xx" and "rvin\n" give "Quorvin\n": a zero byte hides the rest of its own
    // read, not of the next one. A read without a zero byte is kept whole.
    QByteArray kept;
    for (const QByteArray &read : reads)
        kept += read.left(read.indexOf('\0') < 0 ? read.size() : read.indexOf('\0'));
    return kept;
}

} // namespace

// The simulated analyzer, driven over real TCP like the application drives the instrument.
class TstVnaSim : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so settings, faults and log
    // never pass from one row to the next.
    void init();
    void cleanup();

    void queryReplies_data();
    void queryReplies();
    void commandsWithoutReply_data();
    void commandsWithoutReply();
    void linesAreFramedAndLogged();
    void setCommands_data();
    void setCommands();
    void clientsShareOneInstrument();
    void frequencyList_data();
    void frequencyList();
    void termData_data();
    void termData();
    void termDataIsDeterministicAndDistinct();
    void calibrationInfo_data();
    void calibrationInfo();

    void latencyDelaysReplies();
    void chunksArriveSeparately();
    void nulHidesJunk_data();
    void nulHidesJunk();
    void badField_data();
    void badField();
    void badFieldInOnlyThatReply();
    void noReplySkipsOnlyThatCommand();
    void closeAfterCommands();
    void setConfigSwitchesFaults();

    void optionsFillConfig();
    void optionsRejectBadValues_data();
    void optionsRejectBadValues();
    void executableAnswersAndLogs();
    void executableFails_data();
    void executableFails();

private:
    quint16 port() const { return m_server->serverPort(); }

    // Made anew by init(). Tests that need another configuration hand it over with setConfig().
    std::unique_ptr<SimServer> m_server;
};

void TstVnaSim::init()
{
    m_server = std::make_unique<SimServer>();
    // Port 0 lets the system pick a free port, which port() then reports, so test runs side by
    // side do not collide. When this check fails, Qt Test skips the test function.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
}

void TstVnaSim::cleanup()
{
    // The clients are local to the test functions and are gone by now.
    m_server.reset();
}

void TstVnaSim::queryReplies_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");

    // The expected replies are those of an untouched default configuration. Later tests lean on
    // the same values, above all the 201 points and the sweep from 100 MHz to 8.5 GHz.
    QTest::newRow("identity") << QByteArray("*IDN?") << defaultIdentity;
    QTest::newRow("temperature") << QByteArray("SYST:TEMP:SENS?") << QByteArray("35.5\n");
    // Naming the sensor changes nothing in the reply.
    QTest::newRow("temperature of sensor 1")
        << QByteArray("SYST:TEMP:SENS? 1") << QByteArray("35.5\n");
    QTest::newRow("start") << QByteArray("SENS:FREQ:STAR?") << QByteArray("100000000\n");
    QTest::newRow("stop") << QByteArray("SENS:FREQ:STOP?") << QByteArray("8500000000\n");
    QTest::newRow("points") << QByteArray("SENS:SWE:POIN?") << QByteArray("201\n");
    QTest::newRow("IF bandwidth") << QByteArray("SENS:BAND?") << QByteArray("10000\n");
    QTest::newRow("calibration kit")
        << QByteArray("SENS:CORR:COLL:CKIT:LAB?") << QByteArray("QK-35 3.5 mm\n");
    QTest::newRow("calibration") << QByteArray("SENS:CORR:INF? 1,1")
                                 << QByteArray("CAL ON,F2,SOLT\n");
    QTest::newRow("operation complete") << QByteArray("*OPC?") << QByteArray("1\n");
}

void TstVnaSim::queryReplies()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);

    Client client(port());
    QCOMPARE(client.query(command), reply);
}

void TstVnaSim::commandsWithoutReply_data()
{
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("clear status") << QByteArray("*CLS");
    QTest::newRow("reset") << QByteArray("*RST");
    QTest::newRow("setting") << QByteArray("SENS:SWE:POIN 401");
    // Zero points are out of range. The command is dropped without an error reply, and
    // setCommands() shows for such values that the old one stays.
    QTest::newRow("ignored setting") << QByteArray("SENS:SWE:POIN 0");
    // Commands are matched with their case: "*IDN?" is answered, this is not.
    QTest::newRow("wrong case") << QByteArray("*idn?");
    QTest::newRow("unknown query") << QByteArray("SENS:FREQ:CENT?");
    QTest::newRow("unknown term") << termPrefix + "ED,3,3";
    // A term has to match exactly; a blank behind it is not trimmed away.
    QTest::newRow("term with trailing blank") << termPrefix + "ED,1,1 ";
}

void TstVnaSim::commandsWithoutReply()
{
    QFETCH(QByteArray, command);

    // Replies keep the order of the commands, so anything sent for the first command would
    // come before the answer to "*OPC?".
    Client client(port());
    // Both commands go out in one write, and the single line awaited below can come from "*OPC?"
    // alone if the first command is silent.
    client.send(command + "\n*OPC?\n");
    QVERIFY(client.waitForLines(1));
    QCOMPARE(client.received(), QByteArray("1\n"));
    // A command without an answer is logged all the same, with its text as sent, trailing blank
    // included.
    QCOMPARE(m_server->receivedCommands(),
             QStringList({ QString::fromUtf8(command), QStringLiteral("*OPC?") }));
}

void TstVnaSim::linesAreFramedAndLogged()
{
    // The spy has to exist before the first command is sent, since it records just what is emitted
    // after its construction.
    QSignalSpy commandSpy(m_server.get(), &SimServer::commandReceived);
    Client client(port());

    // One write with several framing cases: a line ended by CR LF, an empty line, a letter of two
    // UTF-8 bytes, and a last line that breaks off after "*O". The hex escape ends at the Q
    // because Q is no hex digit.
    client.send("*OPC?\r\nSENS:SWE:POIN?\n\nFR\xc3\x89Q?\n*O");
    // Completes the "*O" left over from the write before, so the server must keep an unfinished
    // line until its line feed comes.
    client.send("PC?\n");
    // Four commands are logged but three are answered, because "FRÉQ?" is unknown. The empty line
    // counts as no command at all.
    QVERIFY(client.waitForLines(3));
    QCOMPARE(client.received(), QByteArray("1\n201\n1\n"));

    const QStringList expected = { QStringLiteral("*OPC?"), QStringLiteral("SENS:SWE:POIN?"),
                                   QStringLiteral("FR\u00c9Q?"), QStringLiteral("*OPC?") };
    QCOMPARE(m_server->receivedCommands(), expected);
    QCOMPARE(commandSpy.count(), expected.size());
    // The third signal carries the decoded text, so the two bytes C3 89 have become one character.
    QCOMPARE(commandSpy.at(2).at(0).toString(), expected.at(2));

    m_server->clearLog();
    QVERIFY(m_server->receivedCommands().isEmpty());
}

void TstVnaSim::setCommands_data()
{
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray points("SENS:SWE:POIN?");
    const QByteArray start("SENS:FREQ:STAR?");
    const QByteArray stop("SENS:FREQ:STOP?");
    const QByteArray bandwidth("SENS:BAND?");

    QTest::newRow("points") << QByteArrayList { "SENS:SWE:POIN 401" } << points
                            << QByteArray("401\n");
    // The upper limit itself is accepted, and one more, as in the row for 100002, is refused. At
    // the lower end 1 is refused here while frequencyList() sweeps with 2.
    QTest::newRow("most points") << QByteArrayList { "SENS:SWE:POIN 100001" } << points
                                 << QByteArray("100001\n");
    // In the rows with a refused value the query returns the start-up value: the command neither
    // changes the setting nor moves it to the nearest limit.
    QTest::newRow("too few points")
        << QByteArrayList { "SENS:SWE:POIN 1" } << points << QByteArray("201\n");
    QTest::newRow("too many points")
        << QByteArrayList { "SENS:SWE:POIN 100002" } << points << QByteArray("201\n");
    QTest::newRow("fractional points")
        << QByteArrayList { "SENS:SWE:POIN 20.5" } << points << QByteArray("201\n");
    QTest::newRow("points not a number")
        << QByteArrayList { "SENS:SWE:POIN many" } << points << QByteArray("201\n");
    // The input may have an exponent, but the reply is written out in plain digits.
    QTest::newRow("start in exponent form")
        << QByteArrayList { "SENS:FREQ:STAR 2e9" } << start << QByteArray("2000000000\n");
    // A fraction of a hertz survives; the reply is not rounded to a whole number.
    QTest::newRow("start with fraction")
        << QByteArrayList { "SENS:FREQ:STAR 1234.5" } << start << QByteArray("1234.5\n");
    // Checked against the stop in force: 9e9 lies above the start-up stop of 8.5e9. A start and a
    // stop therefore have to be sent in an order that keeps start below stop in between.
    QTest::newRow("start above stop")
        << QByteArrayList { "SENS:FREQ:STAR 9e9" } << start << QByteArray("100000000\n");
    QTest::newRow("negative start")
        << QByteArrayList { "SENS:FREQ:STAR -5" } << start << QByteArray("100000000\n");
    QTest::newRow("stop") << QByteArrayList { "SENS:FREQ:STOP 3.5e9" } << stop
                          << QByteArray("3500000000\n");
    QTest::newRow("stop below start")
        << QByteArrayList { "SENS:FREQ:STOP 5e7" } << stop << QByteArray("8500000000\n");
    // The number must fill the whole argument, so 3GHz is not read as 3.
    QTest::newRow("stop with unit")
        << QByteArrayList { "SENS:FREQ:STOP 3GHz" } << stop << QByteArray("8500000000\n");
    QTest::newRow("bandwidth") << QByteArrayList { "SENS:BAND 1000" } << bandwidth
                               << QByteArray("1000\n");
    QTest::newRow("zero bandwidth")
        << QByteArrayList { "SENS:BAND 0" } << bandwidth << QByteArray("10000\n");
    // The stop moves to 3 GHz before the reset, so the start-up value in the reply can come just
    // from "*RST".
    QTest::newRow("reset restores start-up")
        << QByteArrayList { "SENS:SWE:POIN 401", "SENS:FREQ:STOP 3e9", "*RST" } << stop
        << QByteArray("8500000000\n");
}

void TstVnaSim::setCommands()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, reply);

    Client client(port());
    // Settings send no reply, so nothing is pending when query() clears the reads. Commands of one
    // connection are handled in order, so the query sees all of them done.
    for (const QByteArray &command : commands)
        client.send(command + '\n');
    QCOMPARE(client.query(query), reply);
}

void TstVnaSim::clientsShareOneInstrument()
{
    Client first(port());
    Client second(port());
    first.send("SENS:SWE:POIN 401\n");
    // Two connections have no order between them. This answer proves that the setting before it
    // has been handled, and the second client may then ask for it.
    QCOMPARE(first.query("*OPC?"), QByteArray("1\n"));
    QCOMPARE(second.query("SENS:SWE:POIN?"), QByteArray("401\n"));
}

void TstVnaSim::frequencyList_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<int>("points");

    QTest::newRow("start-up sweep") << 100e6 << 8.5e9 << 201;
    QTest::newRow("two points") << 1e9 << 2e9 << 2;
    // The longest list the server gives: 19.99 GHz over 100000 steps, 199900 Hz apart.
    QTest::newRow("most points") << 10e6 << 20e9 << 100001;
    // Steps of 1e6 / 6, about 166666.67 Hz, which no decimal text can hold exactly.
    QTest::newRow("steps with fractions") << 1e6 << 2e6 << 7;
}

void TstVnaSim::frequencyList()
{
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(int, points);

    Client client(port());
    // 17 significant digits bring a double back unchanged. Start goes first: with a sweep from 1
    // to 2 MHz, a stop of 2 MHz would be refused while the start-up start of 100 MHz still holds.
    client.send("SENS:FREQ:STAR " + QByteArray::number(start, 'g', 17) + '\n');
    client.send("SENS:FREQ:STOP " + QByteArray::number(stop, 'g', 17) + '\n');
    client.send("SENS:SWE:POIN " + QByteArray::number(points) + '\n');
    const QByteArray reply = client.query("SENS1:FREQ:DATA?");
    QVERIFY(reply.endsWith('\n'));

    bool allParsed = false;
    const QList<double> frequencies = parseNumbers(reply, &allParsed);
    QVERIFY(allParsed);
    // Checked before first() and the index loop below, which rely on the list having that many
    // entries.
    QCOMPARE(frequencies.size(), points);
    QCOMPARE(frequencies.first(), start);
    QCOMPARE(frequencies.last(), stop);
    // One step fewer than points: 201 points from 100 MHz to 8.5 GHz lie 8.4e9 / 200 = 42 MHz
    // apart.
    const double step = (stop - start) / (points - 1);
    for (int i = 0; i < points; ++i) {
        // The allowance is relative to the stop, 8.5 Hz at 8.5 GHz, and leaves room for digits
        // lost in the text.
        if (std::fabs(frequencies[i] - (start + step * i)) > 1e-9 * stop)
            QFAIL(qPrintable(QStringLiteral("point %1 is %2").arg(i).arg(frequencies[i])));
    }
}

void TstVnaSim::termData_data()
{
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("minDb");
    QTest::addColumn<double>("maxDb");
    // Tracking starts near 0 dB and falls with frequency.
    QTest::addColumn<bool>("tracking");
    // Neighbouring points differ little; the isolation's noise floor does not.
    QTest::addColumn<bool>("smooth");

    // Lets the twelve terms stand as a compact table. The term serves both as the name of the data
    // row and as its first column.
    struct Row
    {
        const char *term;
        // Both limits are in dB and hold for all points of the term, the limits themselves
        // included.
        double minDb;
        double maxDb;
        bool tracking;
        bool smooth;
    };
    // The two directions of a term share their limits, so the rows come in pairs.
    const Row rows[] = {
        { "ED,1,1", -45, -30, false, true },   { "ED,2,2", -45, -30, false, true },
        { "ES,1,1", -30, -15, false, true },   { "ES,2,2", -30, -15, false, true },
        { "EL,2,1", -30, -15, false, true },   { "EL,1,2", -30, -15, false, true },
        { "ER,1,1", -7, 0, true, true },       { "ER,2,2", -7, 0, true, true },
        { "ET,2,1", -7, 0, true, true },       { "ET,1,2", -7, 0, true, true },
        { "EX,2,1", -110, -80, false, false }, { "EX,1,2", -110, -80, false, false },
    };
    for (const Row &row : rows) {
        // With 1601 points the neighbours are 5.25 MHz apart in the start-up sweep, close enough
        // for the smoothness check.
        QTest::newRow(row.term) << QByteArray(row.term) << 1601 << row.minDb << row.maxDb
                                << row.tracking << row.smooth;
    }
    // Written as -7.0 and 0.0 because a column takes values of exactly its declared type, here
    // double. In the table above the Row fields do that conversion.
    QTest::newRow("ET,2,1 at most points")
        << QByteArray("ET,2,1") << 100001 << -7.0 << 0.0 << true << true;
    // The two points are the ends of the sweep, 100 MHz and 8.5 GHz. They may differ by any
    // amount, so smooth is false here though the term is smooth at 1601 points.
    QTest::newRow("ED,1,1 at two points")
        << QByteArray("ED,1,1") << 2 << -45.0 << -30.0 << false << false;
}

void TstVnaSim::termData()
{
    QFETCH(QByteArray, term);
    QFETCH(int, points);
    QFETCH(double, minDb);
    QFETCH(double, maxDb);
    QFETCH(bool, tracking);
    QFETCH(bool, smooth);

    Client client(port());
    client.send("SENS:SWE:POIN " + QByteArray::number(points) + '\n');
    const QByteArray reply = client.query(termPrefix + term);
    QVERIFY(reply.endsWith('\n'));

    bool allParsed = false;
    const QList<double> fields = parseNumbers(reply, &allParsed);
    QVERIFY(allParsed);
    // Two numbers per point, real and imaginary part in turn: 1601 points give 3202 fields. The
    // even count also keeps fields[i + 1] in the next loop within the list.
    QCOMPARE(fields.size(), 2 * points);

    QVector<std::complex<double>> values;
    QVector<double> db;
    for (int i = 0; i < fields.size(); i += 2) {
        values.append(std::complex<double>(fields[i], fields[i + 1]));
        // Decibels of a magnitude: 0.01 gives -40 dB. A value of exactly zero would give minus
        // infinity and fail the lower limit.
        db.append(20 * std::log10(std::abs(values.last())));
    }
    // Dereferencing the results needs a non-empty list, which holds because the rows ask for at
    // least two points.
    const auto [lowest, highest] = std::minmax_element(db.cbegin(), db.cend());
    QVERIFY2(*lowest >= minDb, qPrintable(QString::number(*lowest)));
    QVERIFY2(*highest <= maxDb, qPrintable(QString::number(*highest)));

    if (tracking) {
        // The lowest frequency must lie above -1 dB, and the highest more than 1 dB below it. At
        // -0.5 dB at the start, the end has to be under -1.5 dB.
        QVERIFY2(db.first() > -1, qPrintable(QString::number(db.first())));
        QVERIFY(db.last() < db.first() - 1);
    }
    if (smooth) {
        for (int i = 1; i < values.size(); ++i) {
            // The distance is taken between complex values, so a turn in phase counts as well as a
            // change in size. At equal magnitude, 0.25 allows a turn of about 14 degrees per
            // point.
            if (std::abs(values[i] - values[i - 1]) > 0.25 * std::abs(values[i - 1]))
                QFAIL(qPrintable(QStringLiteral("jump at point %1").arg(i)));
        }
    }
}

void TstVnaSim::termDataIsDeterministicAndDistinct()
{
    // A second server with the same default configuration. Equal replies from both show that the
    // data depend on neither the instance nor the port.
    SimServer twin;
    QVERIFY(twin.listen(QHostAddress::LocalHost, 0));
    Client client(port());
    Client twinClient(twin.serverPort());

    const QByteArrayList terms = { "ED,1,1", "ED,2,2", "ES,1,1", "ES,2,2", "EL,2,1", "EL,1,2",
                                   "ER,1,1", "ER,2,2", "ET,2,1", "ET,1,2", "EX,2,1", "EX,1,2" };
    QSet<QByteArray> replies;
    for (const QByteArray &term : terms) {
        const QByteArray reply = client.query(termPrefix + term);
        // Needed before the comparison, because two queries that both ran into the timeout would
        // return equal, empty replies.
        QVERIFY(!reply.isEmpty());
        QCOMPARE(twinClient.query(termPrefix + term), reply);
        replies.insert(reply);
    }
    // The set drops duplicates, so its size reaches twelve just when no two terms share their
    // data.
    QCOMPARE(replies.size(), terms.size());

    // The data follow the sweep.
    const QByteArray before = client.query(termPrefix + "ES,1,1");
    // 1 GHz is below the stop, so the server accepts it, and the query behind it on the same
    // connection already sees the new sweep.
    client.send("SENS:FREQ:STAR 1e9\n");
    QVERIFY(client.query(termPrefix + "ES,1,1") != before);
}

void TstVnaSim::calibrationInfo_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("off") << QStringList { "--cal", "OFF" } << QByteArray("CAL OFF\n");
    QTest::newRow("one-port") << QStringList { "--cal", "F1" } << QByteArray("CAL ON,F1,SOL\n");
    QTest::newRow("one-path") << QStringList { "--cal", "OP" } << QByteArray("CAL ON,OP,SOLR\n");
    QTest::newRow("full") << QStringList { "--cal", "F2" } << QByteArray("CAL ON,F2,SOLT\n");
    // The text is sent as given, even where it has a form that the choices of "--cal" do not
    // produce, and gets its line feed appended.
    QTest::newRow("verbatim") << QStringList { "--cal-reply", "CAL ON,F2 OP,X" }
                              << QByteArray("CAL ON,F2 OP,X\n");
    // With both options present the literal text wins.
    QTest::newRow("verbatim over off")
        << QStringList { "--cal", "OFF", "--cal-reply", "CAL ON" } << QByteArray("CAL ON\n");
}

void TstVnaSim::calibrationInfo()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, reply);

    QCommandLineParser parser;
    SimOptions::addTo(parser);
    // The parser skips the first argument as the program name, so one has to stand before the
    // options.
    QVERIFY(parser.parse(QStringList(QStringLiteral("vna-sim")) + options));
    SimConfig config;
    QString error;
    QVERIFY2(SimOptions::read(parser, &config, &error), qPrintable(error));
    // Done before the client connects, because a new configuration also resets the sweep.
    m_server->setConfig(config);

    Client client(port());
    QCOMPARE(client.query("SENS:CORR:INF? 1,1"), reply);

    // Every term is answered whatever the calibration; the client picks what it needs.
    bool allParsed = false;
    // 201 points with two numbers each, 402 fields.
    QCOMPARE(parseNumbers(client.query(termPrefix + "EX,1,2"), &allParsed).size(), 2 * 201);
    QVERIFY(allParsed);
}

void TstVnaSim::latencyDelaysReplies()
{
    SimConfig config;
    // Three times the 200 ms of silence tested below, so a slow machine does not blur the two.
    config.latencyMs = 600;
    m_server->setConfig(config);
    Client client(port());
    QSignalSpy readSpy(&client.socket, &QTcpSocket::readyRead);

    client.send("*OPC?\nSENS:SWE:POIN?\n");
    // wait() runs the event loop, so the commands do go out during these 200 ms. It returns false
    // when no read arrives in that time.
    QVERIFY(!readSpy.wait(200));
    QVERIFY(client.waitForLines(2));
    QCOMPARE(client.received(), QByteArray("1\n201\n"));
}

void TstVnaSim::chunksArriveSeparately()
{
    SimConfig config;
    // The identity has 32 bytes and so leaves in four pieces, the first being "Quorvin,". The gap
    // of 100 ms keeps TCP from joining them.
    config.chunkBytes = 8;
    config.chunkGapMs = 100;
    m_server->setConfig(config);
    Client client(port());

    QCOMPARE(client.query("*IDN?"), defaultIdentity);
    // Not four, since a busy client may find two pieces waiting and take them in one read.
    QVERIFY(client.reads.size() >= 2);
    QVERIFY(client.reads.first().size() <= 8);
    QVERIFY(!client.reads.first().contains('\n'));
}

void TstVnaSim::nulHidesJunk_data()
{
    QTest::addColumn<int>("chunkBytes");

    // With a chunk size of 0 it is the nul setting alone that cuts the reply.
    QTest::newRow("reply split in two") << 0;
    QTest::newRow("reply in pieces") << 10;
}

void TstVnaSim::nulHidesJunk()
{
    QFETCH(int, chunkBytes);

    SimConfig config;
    config.nul = true;
    config.chunkBytes = chunkBytes;
    config.chunkGapMs = 100;
    m_server->setConfig(config);
    Client client(port());

    QVERIFY(!client.query("*IDN?").isEmpty());
    // At least two reads are needed: what follows a zero byte in the same read is lost to a reader
    // that stops there, so the rest has to arrive in another one.
    QVERIFY(client.reads.size() >= 2);
    const QByteArray first = client.reads.first();
    const int zero = first.indexOf('\0');
    QVERIFY(zero >= 0);
    QVERIFY2(zero < first.size() - 1, "no junk after the zero byte");
    // The line feed has to come later. query() stops at the first one, and junk holding one would
    // end it before the rest of the reply.
    QVERIFY(!first.contains('\n'));
    // Cutting each read at its zero byte leaves the exact identity, so no junk stands before a
    // zero byte and nothing real behind it.
    QCOMPARE(withoutZeroTails(client.reads), defaultIdentity);
}

void TstVnaSim::badField_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("fieldCount");

    QTest::newRow("frequency list") << QByteArray("SENS1:FREQ:DATA?") << 201;
    // One field per point in the frequency list, two per point here, so 402.
    QTest::newRow("term data") << termPrefix + "ES,2,2" << 2 * 201;
}

void TstVnaSim::badField()
{
    QFETCH(QByteArray, query);
    QFETCH(int, fieldCount);

    SimConfig config;
    config.badField = true;
    m_server->setConfig(config);
    Client client(port());

    const QStringList fields = QString::fromUtf8(client.query(query)).split(QLatin1Char(','));
    QCOMPARE(fields.size(), fieldCount);
    QList<int> bad;
    for (int i = 0; i < fields.size(); ++i) {
        bool ok = false;
        fields[i].toDouble(&ok);
        if (!ok)
            bad.append(i);
    }
    QCOMPARE(bad.size(), 1);
    // The bad field lies in the middle half, away from both ends. Integer division gives indexes
    // 51 to 149 for 201 fields and 101 to 300 for 402.
    QVERIFY2(bad.first() > fieldCount / 4 && bad.first() < fieldCount * 3 / 4,
             qPrintable(QString::number(bad.first())));

    // The fault touches lists of numbers; text and single values come through unchanged.
    QCOMPARE(client.query("*IDN?"), defaultIdentity);
    QCOMPARE(client.query("SENS:FREQ:STAR?"), QByteArray("100000000\n"));
}

void TstVnaSim::badFieldInOnlyThatReply()
{
    SimConfig config;
    // The entry is the full command, term included, so another term of the same query stays
    // intact. badField keeps its default here.
    config.badFieldIn = QStringList { QString::fromLatin1(termPrefix + "ES,2,2") };
    m_server->setConfig(config);
    Client client(port());

    bool allParsed = false;
    // The field count stays complete: one field is spoilt, not left out.
    QCOMPARE(parseNumbers(client.query(termPrefix + "ES,2,2"), &allParsed).size(), 2 * 201);
    QVERIFY(!allParsed);
    for (const QByteArray &query : { QByteArray("SENS1:FREQ:DATA?"), termPrefix + "ES,1,1" }) {
        parseNumbers(client.query(query), &allParsed);
        QVERIFY2(allParsed, query.constData());
    }
}

void TstVnaSim::noReplySkipsOnlyThatCommand()
{
    SimConfig config;
    config.noReply = QStringList { "*IDN?", "SENS:SWE:POIN?" };
    m_server->setConfig(config);
    Client client(port());

    // The silent commands stand before and between the answered ones, so a server that stopped at
    // the first of them would never give the two lines awaited.
    client.send("*IDN?\nSENS:FREQ:STAR?\nSENS:SWE:POIN?\n*OPC?\n");
    QVERIFY(client.waitForLines(2));
    QCOMPARE(client.received(), QByteArray("100000000\n1\n"));
    // Withholding a reply does not keep the command out of the log.
    QCOMPARE(m_server->receivedCommands().size(), 4);
}

void TstVnaSim::closeAfterCommands()
{
    SimConfig config;
    // The third command is still received and logged, but the connection closes in place of its
    // reply. The fourth appears neither in the replies nor in the log.
    config.closeAfter = 3;
    m_server->setConfig(config);

    Client client(port());
    QSignalSpy closedSpy(&client.socket, &QTcpSocket::disconnected);
    client.send("*OPC?\nSENS:SWE:POIN?\n*IDN?\n*OPC?\n");
    // No event loop runs between send() and this wait, so the signal cannot slip by before it
    // starts.
    QVERIFY(closedSpy.wait(10000));
    QCOMPARE(client.received(), QByteArray("1\n201\n"));
    QCOMPARE(m_server->receivedCommands(), QStringList({ "*OPC?", "SENS:SWE:POIN?", "*IDN?" }));

    // The count belongs to a connection, not to the server.
    Client next(port());
    // Two commands stay below the limit of three. With a count kept by the server, this new
    // connection would already be over it.
    QCOMPARE(next.query("*OPC?"), QByteArray("1\n"));
    QCOMPARE(next.query("*OPC?"), QByteArray("1\n"));
}

void TstVnaSim::setConfigSwitchesFaults()
{
    // This one client stays in use through both setConfig() calls, so its connection has to
    // survive them.
    Client client(port());
    // Differs from the configured 201 points, so that the check after the switch can tell a
    // restart from a sweep carried over.
    client.send("SENS:SWE:POIN 11\n");
    bool allParsed = false;
    parseNumbers(client.query("SENS1:FREQ:DATA?"), &allParsed);
    QVERIFY(allParsed);

    SimConfig spoiling;
    spoiling.badField = true;
    m_server->setConfig(spoiling);
    const QByteArray spoilt = client.query("SENS1:FREQ:DATA?");
    QVERIFY(spoilt.contains("ERR"));
    // A new configuration is a restart: the sweep is the configured one again.
    QCOMPARE(spoilt.count(',') + 1, spoiling.points);

    // Back to a default configuration: the fault must end as well as begin without a new
    // connection.
    m_server->setConfig(SimConfig());
    parseNumbers(client.query("SENS1:FREQ:DATA?"), &allParsed);
    QVERIFY(allParsed);
}

void TstVnaSim::optionsFillConfig()
{
    // The values are chosen to be told apart from one another, so an option stored in the wrong
    // member shows up below.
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

    // QCOMPARE wants both sides of the same type, hence the cast.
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
    // calReply is optional. If it were never set, value_or() would yield an empty string and the
    // comparison would fail.
    QCOMPARE(config.calReply.value_or(QString()), QStringLiteral("CAL ON,X"));
    QCOMPARE(config.latencyMs, 15);
    QCOMPARE(config.chunkBytes, 64);
    QCOMPARE(config.chunkGapMs, 7);
    QVERIFY(config.nul);
    QVERIFY(config.badField);
    QCOMPARE(config.badFieldIn, QStringList({ "SENS1:FREQ:DATA?" }));
    // A repeated option adds to the list, in the order given, and does not replace the earlier
    // value.
    QCOMPARE(config.noReply, QStringList({ "*IDN?", "*OPC?" }));
    QCOMPARE(config.closeAfter, 9);
}

void TstVnaSim::optionsRejectBadValues_data()
{
    QTest::addColumn<QStringList>("options");
    // Text that the error message must contain, so that a value refused for some other reason does
    // not pass.
    QTest::addColumn<QString>("named");

    // One more than a 16-bit port can hold.
    QTest::newRow("port too large") << QStringList { "--port", "65536" } << "--port";
    QTest::newRow("too few points") << QStringList { "--points", "1" } << "--points";
    QTest::newRow("too many points") << QStringList { "--points", "100002" } << "--points";
    // 9e9 is a usable number in itself and clashes just with the default stop of 8.5e9. The
    // expected text is therefore the bare word, without dashes.
    QTest::newRow("start above stop") << QStringList { "--start", "9e9" } << "start";
    QTest::newRow("zero stop") << QStringList { "--stop", "0" } << "--stop";
    QTest::newRow("unknown calibration") << QStringList { "--cal", "F3" } << "--cal";
    QTest::newRow("latency not a number") << QStringList { "--latency", "soon" } << "--latency";
    // SimConfig itself takes a chunkBytes of 0, as nulHidesJunk() sets it, but the option refuses
    // it.
    QTest::newRow("empty chunks") << QStringList { "--chunk", "0" } << "--chunk";
    QTest::newRow("close before any command")
        << QStringList { "--close-after", "0" } << "--close-after";
}

void TstVnaSim::optionsRejectBadValues()
{
    QFETCH(QStringList, options);
    QFETCH(QString, named);

    QCommandLineParser parser;
    SimOptions::addTo(parser);
    // Parsing succeeds because the options are known and have values. Their meaning is judged in
    // SimOptions::read().
    QVERIFY(parser.parse(QStringList(QStringLiteral("vna-sim")) + options));
    SimConfig config;
    QString error;
    QVERIFY(!SimOptions::read(parser, &config, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
}

void TstVnaSim::executableAnswersAndLogs()
{
    QProcess process;
    // VNASIM_PATH has to be defined by the build as a string literal. Port 0 lets the system
    // choose, and the line printed first tells which port it became.
    process.start(QStringLiteral(VNASIM_PATH),
                  { "--port", "0", "--model", "Z82", "--serial", "12000000" });
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QRegularExpressionMatch listening
        = QRegularExpression(QStringLiteral("^vna-sim listening on 127\\.0\\.0\\.1:(\\d+)\n$"))
              .match(QString::fromUtf8(process.readLine()));
    // If this or a later check returns early, the QProcess destructor ends the program, so none is
    // left running.
    QVERIFY(listening.hasMatch());

    Client client(quint16(listening.captured(1).toUInt()));
    QCOMPARE(client.query("*IDN?"), QByteArray("Quorvin, Z82, 12000000, 21.1.1\n"));
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QString logLine = QString::fromUtf8(process.readLine());
    // The log line is the time to the millisecond, a blank and the command, such as "12:34:56.789
    // *IDN?".
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\*IDN\\?\n$"))
                 .match(logLine)
                 .hasMatch(),
             qPrintable(logLine));

    // The simulator keeps running until it is stopped, so its exit code says nothing here and is
    // not checked.
    process.kill();
    QVERIFY(process.waitForFinished(10000));
}

void TstVnaSim::executableFails_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("message");

    QTest::newRow("port taken") << QStringList() << true << "cannot listen";
    QTest::newRow("bad option value") << QStringList { "--points", "1" } << false << "--points";
    // Port 0 rules out a port in use as the cause, so the failure must come from the extra
    // argument.
    QTest::newRow("stray argument") << QStringList { "--port", "0", "stray" } << false << "stray";
}

void TstVnaSim::executableFails()
{
    QFETCH(QStringList, options);
    QFETCH(bool, portTaken);
    QFETCH(QString, message);

    // The server made by init() already listens on this port of the loopback address, so the
    // executable cannot have it.
    if (portTaken)
        options << "--port" << QString::number(port());

    QProcess process;
    process.start(QStringLiteral(VNASIM_PATH), options);
    // An executable that accepted its options would go on listening, and this wait would time out
    // and fail the test.
    QVERIFY(process.waitForFinished(10000));
    // Tells a refusal from a crash; the exit code below has a meaning just after a normal exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // No "listening" line may appear, since a caller reads that line as the sign of a running
    // server.
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

// Sockets, timers and QProcess need an event loop but no display, so a main function without a GUI
// application is enough.
QTEST_GUILESS_MAIN(TstVnaSim)

#include "tst_vnasim.moc"
