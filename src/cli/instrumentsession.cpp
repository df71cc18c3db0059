// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/instrumentsession.h"

#include "core/instrument/vnainfo.h"
#include "core/files/saveresult.h"
#include "core/link/querychannel.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

namespace {

// Connects to the instrument, reads its information and error terms, and turns what can go wrong
// into a Failure with an exit code and a message. readTerms() runs the steps in order over one
// socket, reports them through Progress, and returns at the first failure with what it has read so
// far. An empty Failure means success throughout. Progress keeps track of an unfinished bar so
// that other text starts on its own line. The helpers at the end word failures for the commands.
constexpr int BarWidth = 30;

// Waits in a local event loop until the socket connects, fails or the timer runs out, so the
// caller sees a plain blocking call.
Failure connectTo(QTcpSocket &socket, const InstrumentAddress &address, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    socket.connectToHost(address.host, address.port);
    timer.start(timeoutMs);
    // The attempt may already be settled here. The quit() of a loop that is not running has no
    // effect, so exec() would then sit until the timer fired.
    if (socket.state() != QAbstractSocket::ConnectedState
        && socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    const QString where = QStringLiteral("%1:%2").arg(address.host).arg(address.port);
    // The socket's state decides, not the signal that ended the wait: a connection made just as
    // the timer fired still counts.
    if (socket.state() == QAbstractSocket::ConnectedState)
        return {};
    if (timedOut) {
        // Drops the pending attempt, so it cannot complete after the failure is reported.
        socket.abort();
        return {
            ExitCode::Unavailable,
            QStringLiteral("no connection to %1 within %2 s").arg(where).arg(timeoutMs / 1000.0)
        };
    }
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        return { ExitCode::NoHost, QStringLiteral("host not found: %1").arg(address.host) };
    case QAbstractSocket::ConnectionRefusedError:
        return { ExitCode::Unavailable, QStringLiteral("connection refused by %1").arg(where) };
    default:
        return { ExitCode::Unavailable,
                 QStringLiteral("cannot connect to %1: %2").arg(where, socket.errorString()) };
    }
}

// Being out of step is told apart from silence: replies did arrive but belong to other queries, so
// it counts as bad data.
Failure readFailure(const ReadOutcome &outcome)
{
    switch (outcome.status) {
    case ReadOutcome::Status::Complete:
        return {};
    case ReadOutcome::Status::NoCalibration:
        return { ExitCode::NoCalibration,
                 QStringLiteral("no calibration is active on the instrument (CAL OFF)") };
    case ReadOutcome::Status::NoAnswer:
        if (outcome.reason == QueryResult::Status::OutOfStep)
            return { ExitCode::DataError,
                     QStringLiteral("the replies got out of step with the queries at \"%1\"")
                         .arg(outcome.query) };
        return { ExitCode::NoAnswer,
                 QStringLiteral("no answer to the query \"%1\"").arg(outcome.query) };
    case ReadOutcome::Status::BadReply:
        return { ExitCode::DataError,
                 outcome.values == outcome.expectedValues
                     ? QStringLiteral("the reply to \"%1\" did not parse").arg(outcome.query)
                     : QStringLiteral("the reply to \"%1\" has %2 values where %3 belong")
                           .arg(outcome.query)
                           .arg(outcome.values)
                           .arg(outcome.expectedValues) };
    case ReadOutcome::Status::ConnectionLost:
        break;
    }
    return { ExitCode::Unavailable, QStringLiteral("the connection was lost during the reading") };
}

} // namespace

// Keeps a reference to the stream, which must outlive this object.
Progress::Progress(QTextStream &errors, bool terminal)
    : errors(errors)
    , terminal(terminal)
{ }

Progress::~Progress()
{
    endBar();
}

void Progress::say(const QString &text)
{
    endBar();
    errors << text << Qt::endl;
}

void Progress::step(int done, int total, const QString &what)
{
    // Without a terminal the control characters would end up in the text, so each step gets a line
    // of its own.
    if (!terminal) {
        errors << QStringLiteral("read %1/%2 %3").arg(done).arg(total).arg(what) << Qt::endl;
        return;
    }
    // Multiplies before dividing, since done / total alone would be 0 until the end. Step 12 of 40
    // gives 30 * 12 / 40 = 9 marks and 21 dots. A total of 0 draws an empty bar.
    const int filled = total > 0 ? BarWidth * done / total : 0;
    // Goes back to the start of the line and clears it, so a shorter name leaves nothing of a
    // longer one. No newline follows; endBar() supplies it later.
    errors << "\r\033[K[" << QString(filled, QLatin1Char('#'))
           << QString(BarWidth - filled, QLatin1Char('.')) << "] "
           << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(what) << Qt::flush;
    barShown = true;
}

// Can be called at any time: without a bar on screen it prints nothing.
void Progress::endBar()
{
    if (barShown)
        errors << Qt::endl;
    barShown = false;
}

namespace InstrumentSession {

std::optional<InstrumentAddress> address(const ConnectionOptions &options, Failure *failure)
{
    QString error;
    auto parsed = InstrumentAddress::parse(options.host, options.port, &error);
    if (!parsed)
        *failure = { ExitCode::Usage, error };
    return parsed;
}

TermsRead readTerms(const InstrumentAddress &address, int timeoutMs, Progress &progress)
{
    TermsRead read;
    progress.say(QStringLiteral("connecting to %1:%2").arg(address.host).arg(address.port));
    // Declared before the channel that points to it, so the channel is destroyed first.
    QTcpSocket socket;
    read.failure = connectTo(socket, address, timeoutMs);
    if (read.failure)
        return read;
    QueryChannel channel(&socket);
    channel.setTimeoutMs(timeoutMs);
    // The channel gets its data through this signal, so it must be connected before the first
    // query is sent.
    QObject::connect(&socket, &QTcpSocket::readyRead, &channel, &QueryChannel::readFromSocket);

    progress.say(QStringLiteral("reading the instrument information"));
    VnaInfo info;
    read.instrument = InstrumentReader::readInfo(channel, &info);
    read.failure = readFailure(read.instrument.outcome);
    if (read.failure)
        return read;

    progress.say(QStringLiteral("reading the error terms"));
    const ReadOutcome outcome
        = ErrorTermReader::read(channel, &read.reading, [&progress](const ReadProgress &step) {
              // Steps with a negative catalogue index are not shown.
              if (step.catalogueIndex >= 0)
                  progress.step(step.done, step.total, step.name);
          });
    progress.endBar();
    read.failure = readFailure(outcome);
    if (read.failure)
        return read;
    socket.disconnectFromHost();
    // Checked last, so the reading is returned complete beside the failure when a reply did not
    // parse.
    const QString unparsed = read.reading.firstUnparsedQuery();
    if (!unparsed.isEmpty())
        read.failure = { ExitCode::DataError,
                         QStringLiteral("the reply to \"%1\" did not parse").arg(unparsed) };
    return read;
}

// readTerms() does not call this, so a reading with terms left out comes back as a success until
// the caller asks here.
Failure leftOut(const ErrorTermReading &reading)
{
    if (reading.leftOut.isEmpty())
        return {};
    QStringList terms;
    for (const LeftOutTerm &term : reading.leftOut)
        terms.append(QStringLiteral("%1 (value %2 is \"%3\", not a number)")
                         .arg(term.name)
                         .arg(term.valueNumber)
                         .arg(term.value));
    return { ExitCode::DataError,
             QStringLiteral("terms left out: %1").arg(terms.join(QStringLiteral("; "))) };
}

// Returns the exit code so that a command can report and leave in one statement.
int report(QTextStream &errors, const Failure &failure)
{
    errors << "error-terms: " << failure.message << Qt::endl;
    return failure.code;
}

Failure saveFailure(const QString &path, const SaveResult &result)
{
    if (result.ok)
        return {};
    return { ExitCode::ofFailedSave(result),
             QStringLiteral("cannot write %1: %2").arg(path, result.error) };
}

} // namespace InstrumentSession
