// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/querychannel.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {
// At this length record() drops the oldest entry for each new one.
constexpr int MaxHistory = 256;
// The socket reads no further ahead of the channel than this, so a flood waits in the network
// rather than in memory, and the lines of one chunk are handled before the window goes on.
constexpr qint64 SocketReadAheadBytes = 64 * 1024;

// Trimming removes the line feed and a carriage return before it, so "1\r\n" and "+1\n" both
// count.
bool isSyncAnswer(const QByteArray &line)
{
    const QByteArray answer = line.trimmed();
    return answer == "1" || answer == "+1";
}
} // namespace

// The socket is watched but not owned, and its readyRead() is not connected here. Both timers are
// single-shot and are started again for each exchange.
QueryChannel::QueryChannel(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , socket(socket)
    , silenceTimer(new QTimer(this))
    , deadlineTimer(new QTimer(this))
    , framer(MaxReplyBytes)
{
    silenceTimer->setSingleShot(true);
    silenceTimer->setInterval(replyTimeoutMs);
    deadlineTimer->setSingleShot(true);
    connect(silenceTimer, &QTimer::timeout, this, &QueryChannel::onSilence);
    connect(deadlineTimer, &QTimer::timeout, this, &QueryChannel::onDeadline);
    socket->setReadBufferSize(SocketReadAheadBytes);
    // Watching the state catches each way the connection can end, a close from this side included.
    connect(socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState)
                    onConnectionLost(QueryResult::Status::Disconnected);
            });
}

QueryChannel::~QueryChannel()
{
    // Whoever still waits must wake up and find the channel gone.
    onConnectionLost(QueryResult::Status::Disconnected);
}

bool QueryChannel::isConnected() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// An idle channel may still be out of step, since "*OPC?" goes out only when there is another
// command to send.
bool QueryChannel::isIdle() const
{
    return !awaitingReply && !resyncing && pending.isEmpty();
}

// A running reply deadline needs no change here: onDeadline() works out the allowed time again
// from replyTimeoutMs when it fires.
void QueryChannel::setTimeoutMs(int ms)
{
    replyTimeoutMs = ms;
    silenceTimer->setInterval(ms);
}

// A line break inside a command would make the instrument see two commands, and replies could no
// longer be counted one for one.
bool QueryChannel::isSingleLine(const QString &command)
{
    return !command.contains(QLatin1Char('\n')) && !command.contains(QLatin1Char('\r'));
}

QString QueryChannel::syncQuery()
{
    return QStringLiteral("*OPC?");
}

QueryResult QueryChannel::query(const QString &command, int expectedBytes)
{
    if (!isConnected())
        return {};
    if (!isSingleLine(command))
        return { QueryResult::Status::Refused, {} };
    const quint64 id = enqueue(command, expectedBytes, false);
    return wait(id);
}

// A posted query still holds the line until its reply comes, so later commands queue behind it. A
// command without a reply may be finished before this returns.
bool QueryChannel::post(const QString &command)
{
    if (!isConnected() || command.isEmpty() || !isSingleLine(command))
        return false;
    enqueue(command, 0, false);
    startNext();
    return true;
}

// This only queues; the caller must go on to startNext() or wait(), or an idle channel would never
// send the command. A question mark anywhere in the command makes it a query.
quint64 QueryChannel::enqueue(const QString &command, int expectedBytes, bool closesRun)
{
    Exchange exchange;
    exchange.id = ++lastId;
    exchange.command = command;
    exchange.expectsReply = command.contains(QLatin1Char('?'));
    exchange.closesRun = closesRun;
    exchange.expectedBytes = qMax(0, expectedBytes);
    pending.enqueue(exchange);
    return exchange.id;
}

// A reply counts only if nothing slipped in behind it before the caller got it: a line that
// came with it, unasked for, may as well have been the true reply.
QueryResult QueryChannel::wait(quint64 id)
{
    QueryResult result;
    bool finished = false;
    quint64 slipsAtFinish = 0;
    QEventLoop loop;
    // The connection must be made before startNext(), which can finish a command without a reply
    // before it returns; the event loop is then never entered.
    connect(this, &QueryChannel::exchangeFinished, &loop,
            [&](quint64 finishedId, const QueryResult &finishedResult) {
                if (finishedId != id)
                    return;
                result = finishedResult;
                finished = true;
                slipsAtFinish = slips;
                loop.quit();
            });
    // Events handled inside the loop may delete the channel, after which no member may be touched.
    QPointer<QueryChannel> alive(this);
    startNext();
    if (!finished) {
        loop.exec();
        if (!alive)
            return { QueryResult::Status::Disconnected, {} };
    }
    // If "a\nb\n" arrives as one chunk, "a" finishes the query, but takeLines() still handles "b"
    // before the loop returns. With nothing else queued, "b" raises `slips`, and "a" is no longer
    // handed on.
    if (result.hasReply() && slips != slipsAtFinish)
        return { QueryResult::Status::OutOfStep, {} };
    return result;
}

// Commands without a reply go out one after another until a query takes the line. The conditions
// are tested again on each turn because slots on the signals below may change them.
void QueryChannel::startNext()
{
    while (!awaitingReply && !resyncing && !pending.isEmpty() && isConnected()) {
        if (outOfStep) {
            // An answer to an earlier "*OPC?" still owed comes before any new one.
            if (syncsOwed == 0) {
                socket->write(syncQuery().toUtf8() + '\n');
                emit commandSent(syncQuery());
                ++syncsOwed;
            }
            awaitSyncAnswers();
            return;
        }
        current = pending.dequeue();
        exchangeClock.start();
        socket->write(current.command.toUtf8() + '\n');
        emit commandSent(current.command);
        // The answer is owed from the moment of sending. If the closing query times out, bringing
        // the stream back in step waits for that answer instead of sending another "*OPC?".
        if (current.closesRun)
            ++syncsOwed;
        if (current.expectsReply) {
            awaitingReply = true;
            replyBytes = 0;
            silenceTimer->start();
            // With the default time-out and 1048576 bytes expected, this is 6000 + 16000 = 22000
            // ms.
            deadlineTimer->start(
                2 * replyTimeoutMs
                + int(qint64(current.expectedBytes) * 1000 / MinimumBytesPerSecond));
        } else {
            record({ QueryResult::Status::Sent, {} });
            emit exchangeFinished(current.id, { QueryResult::Status::Sent, {} });
        }
    }
}

// Only the deadline runs here, and dropped lines do not extend it, so a steady flow of stale data
// cannot keep the channel waiting.
void QueryChannel::awaitSyncAnswers()
{
    resyncing = true;
    silenceTimer->stop();
    deadlineTimer->start(2 * replyTimeoutMs);
}

void QueryChannel::readFromSocket()
{
    if (socket)
        receive(socket->readAll());
}

void QueryChannel::receive(const QByteArray &bytes)
{
    // Padding after a zero byte neither counts towards the deadline nor restarts the silence
    // timer. The bytes are counted before takeLines(), which may finish this exchange and start
    // the next one with a fresh count.
    const int zero = bytes.indexOf('\0');
    const int textBytes = zero < 0 ? int(bytes.size()) : zero;
    if (textBytes == 0)
        return;
    if (awaitingReply) {
        replyBytes += textBytes;
        silenceTimer->start();
    }
    framer.append(bytes);
    takeLines();
}

void QueryChannel::takeLines()
{
    QByteArray line;
    for (;;) {
        switch (framer.next(&line)) {
        case LineFramer::Next::Line:
            handleLine(line);
            break;
        case LineFramer::Next::NeedMore:
            return;
        case LineFramer::Next::Overflow:
            // drop() closes the connection; the framer has already thrown away the rest, so there
            // is nothing more to take.
            drop(QueryResult::Status::TooLarge);
            return;
        }
    }
}

void QueryChannel::handleLine(const QByteArray &line)
{
    if (awaitingReply) {
        emit lineReceived(line, true);
        if (current.closesRun) {
            // syncsOwed stays up on this path, so the next command waits for the owed answer
            // before it is sent.
            if (!isSyncAnswer(line)) {
                // An extra line before the answer, which is still to come.
                slip();
                finishCurrent({ QueryResult::Status::OutOfStep, {} });
                return;
            }
            --syncsOwed;
        }
        finishCurrent({ QueryResult::Status::Reply, line });
        return;
    }
    emit lineReceived(line, false);
    // This also covers a closing query that timed out with nothing queued behind it: its late
    // answer puts the stream back in step without another "*OPC?".
    if (syncsOwed > 0) {
        // Out of step: every line up to the last owed answer is dropped.
        if (isSyncAnswer(line) && --syncsOwed == 0) {
            resyncing = false;
            outOfStep = false;
            deadlineTimer->stop();
            startNext();
        }
        return;
    }
    // A line after a time-out may be the late reply the instrument still owed; any other is
    // one that nothing asked for.
    if (!outOfStep)
        slip();
}

// It counts as a slip, so a QueryRun in progress fails too. Without a connection there is nothing
// to mark, as a new one starts in step.
void QueryChannel::markOutOfStep()
{
    if (isConnected())
        slip();
}

// The count is never reset, not even by a lost connection, so QueryRun can compare it with its
// value at the start.
void QueryChannel::slip()
{
    ++slips;
    outOfStep = true;
}

void QueryChannel::onSilence()
{
    if (!awaitingReply)
        return;
    // This must be set before finishCurrent(), whose startNext() would otherwise send the next
    // command while the late reply may still come. `slips` stays as it is, so a run can go on.
    outOfStep = true;
    finishCurrent({ QueryResult::Status::TimedOut, {} });
}

void QueryChannel::onDeadline()
{
    if (resyncing) {
        drop(QueryResult::Status::OutOfStep);
        return;
    }
    if (!awaitingReply)
        return;
    // The deadline grows with what has arrived, so a long reply at a fair pace is not cut.
    const qint64 allowedMs = 2 * qint64(replyTimeoutMs)
        + (current.expectedBytes + replyBytes) * 1000 / MinimumBytesPerSecond;
    // With the default time-out, nothing expected and 131072 bytes received, 6000 + 2000 = 8000 ms
    // are allowed, so a timer that fires at 6000 ms is started again for the remaining 2000.
    const qint64 remainingMs = allowedMs - exchangeClock.elapsed();
    if (remainingMs > 0) {
        deadlineTimer->start(int(qMin<qint64>(remainingMs, std::numeric_limits<int>::max())));
        return;
    }
    outOfStep = true;
    finishCurrent({ QueryResult::Status::TooSlow, {} });
}

// The result is recorded before the signal, because a slot may send the next command and so
// replace `current`. awaitingReply must be false by then, or that command could not go out.
void QueryChannel::finishCurrent(QueryResult result)
{
    silenceTimer->stop();
    deadlineTimer->stop();
    awaitingReply = false;
    record(result);
    emit exchangeFinished(current.id, result);
    startNext();
}

// The stream cannot be trusted any further: every wait ends with `reason`, and the connection
// is closed.
void QueryChannel::drop(QueryResult::Status reason)
{
    // The waits are ended first so that they get `reason`: abort() changes the socket's state,
    // which leads to onConnectionLost() again with Disconnected, and by then no exchange is left
    // to end.
    onConnectionLost(reason);
    if (socket)
        socket->abort();
    emit connectionDropped(reason);
}

void QueryChannel::onConnectionLost(QueryResult::Status status)
{
    silenceTimer->stop();
    deadlineTimer->stop();
    framer.clear();
    // A new connection starts in step.
    outOfStep = false;
    resyncing = false;
    syncsOwed = 0;

    const QueryResult lost { status, {} };
    // The ids are gathered before any signal goes out, so a slot that queues a new command does
    // not change the list being walked. Commands still queued were never sent and do not enter the
    // history.
    QVector<quint64> ended;
    if (awaitingReply) {
        awaitingReply = false;
        record(lost);
        ended.append(current.id);
    }
    while (!pending.isEmpty())
        ended.append(pending.dequeue().id);
    for (quint64 id : qAsConst(ended))
        emit exchangeFinished(id, lost);
}

// The command and the elapsed time come from `current` and its clock, so this must run before the
// next command is taken from the queue.
void QueryChannel::record(const QueryResult &result)
{
    ExchangeRecord entry;
    entry.command = current.command;
    entry.status = result.status;
    entry.replyLength = result.reply.size();
    entry.elapsedMs = exchangeClock.elapsed();
    if (records.size() == MaxHistory)
        records.removeFirst();
    records.append(entry);
}

QueryRun::QueryRun(QueryChannel *channel)
    : channel(channel)
    , slipsAtStart(channel ? channel->slipCount() : 0)
{ }

// The callers test `channel` first, as it is null once the channel has been deleted.
bool QueryRun::slipped() const
{
    return channel->slipCount() != slipsAtStart;
}

QueryResult QueryRun::query(const QString &command, int expectedBytes)
{
    if (!channel)
        return { QueryResult::Status::Disconnected, {} };
    if (slipped())
        return { QueryResult::Status::OutOfStep, {} };
    const QueryResult result = channel->query(command, expectedBytes);
    // The channel is tested again because it may have been deleted while query() ran the event
    // loop. A timed-out result is passed on unchanged.
    if (channel && result.hasReply() && slipped())
        return { QueryResult::Status::OutOfStep, {} };
    return result;
}

QueryResult QueryRun::finish()
{
    if (!channel)
        return { QueryResult::Status::Disconnected, {} };
    if (slipped())
        return { QueryResult::Status::OutOfStep, {} };
    if (!channel->isConnected())
        return {};
    // If the instrument answers two queries with a, x and b, x is taken as the second reply, and b
    // then arrives where "1" is due, so the run fails. After a time-out within the run,
    // startNext() first brings the stream back in step and then sends this query.
    const QueryResult result = channel->wait(channel->enqueue(QueryChannel::syncQuery(), 0, true));
    if (channel && result.hasReply() && slipped())
        return { QueryResult::Status::OutOfStep, {} };
    return result;
}
