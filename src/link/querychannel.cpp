/*
 * Queues commands, writes them to the socket one by one and matches each incoming line to the
 * query in progress. Asking for a command ends in startNext(), which writes until a query has to
 * wait. A complete line or a silence ends that wait and calls startNext() again, while a lost
 * connection ends the current and all queued exchanges at once. Either of the flags awaitingReply
 * and draining holds the queue, and one timer serves both waits.
 */
#include "link/querychannel.h"

#include <QDebug>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int MaxHistory = 256;
}

QueryChannel::QueryChannel(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , socket(socket)
    , silenceTimer(new QTimer(this))
{
    silenceTimer->setSingleShot(true);
    silenceTimer->setInterval(replyTimeoutMs);
    connect(silenceTimer, &QTimer::timeout, this, &QueryChannel::onSilence);
    connect(socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState)
                    onConnectionLost();
            });
}

QueryChannel::~QueryChannel()
{
    // Whoever still waits must wake up and find the channel gone.
    onConnectionLost();
}

bool QueryChannel::isConnected() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// Draining counts as busy: no query waits then, but a newly queued command would not go out yet.
bool QueryChannel::isIdle() const
{
    return !awaitingReply && !draining && pending.isEmpty();
}

void QueryChannel::setTimeoutMs(int ms)
{
    replyTimeoutMs = ms;
    silenceTimer->setInterval(ms);
}

QueryResult QueryChannel::query(const QString &command)
{
    // A default result has the status NotConnected.
    if (!isConnected())
        return {};

    const quint64 id = enqueue(command);
    QueryResult result;
    bool finished = false;
    QEventLoop loop;
    // Connected before startNext(), because a command without a "?" finishes inside that call;
    // `finished` then skips the loop, which nothing would quit any more.
    connect(this, &QueryChannel::exchangeFinished, &loop,
            [&](quint64 finishedId, const QueryResult &finishedResult) {
                if (finishedId != id)
                    return;
                result = finishedResult;
                finished = true;
                loop.quit();
            });
    startNext();
    if (!finished) {
        // The channel may be destroyed while the loop runs; its destructor ends the wait, and
        // members must not be touched afterwards.
        QPointer<QueryChannel> alive(this);
        loop.exec();
        if (!alive)
            return { QueryResult::Status::Disconnected, {} };
    }
    return result;
}

bool QueryChannel::post(const QString &command)
{
    if (!isConnected() || command.isEmpty())
        return false;
    enqueue(command);
    startNext();
    return true;
}

quint64 QueryChannel::enqueue(const QString &command)
{
    Exchange exchange;
    exchange.id = ++lastId;
    exchange.command = command;
    exchange.expectsReply = command.contains(QLatin1Char('?'));
    pending.enqueue(exchange);
    return exchange.id;
}

void QueryChannel::startNext()
{
    // Commands without a reply go out back to back; the first query sets awaitingReply and ends
    // the loop.
    while (!awaitingReply && !draining && !pending.isEmpty() && isConnected()) {
        current = pending.dequeue();
        exchangeClock.start();
        socket->write(current.command.toUtf8() + '\n');
        emit commandSent(current.command);
        if (current.expectsReply) {
            awaitingReply = true;
            silenceTimer->start();
        } else {
            record({ QueryResult::Status::Sent, {} });
            emit exchangeFinished(current.id, { QueryResult::Status::Sent, {} });
        }
    }
}

void QueryChannel::receive(QByteArray bytes)
{
    // The server pads some chunks after a zero byte; nothing after it is text.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty())
        return;
    // Each non-empty chunk restarts the wait, so a long reply may take longer in total than the
    // time-out.
    if (awaitingReply || draining)
        silenceTimer->start();
    replyBuffer.append(bytes);
    takeLines();
}

void QueryChannel::takeLines()
{
    for (;;) {
        const int lineFeed = replyBuffer.indexOf('\n', scannedBytes);
        if (lineFeed < 0) {
            // The next search skips what was already searched: after "1.2" it starts at index 3
            // when ",3\n" is appended.
            scannedBytes = replyBuffer.size();
            return;
        }
        const QByteArray line = replyBuffer.left(lineFeed + 1);
        // The line leaves the buffer before it is handled, since handling it emits signals and may
        // send the next command.
        replyBuffer.remove(0, lineFeed + 1);
        scannedBytes = 0;
        handleLine(line);
    }
}

void QueryChannel::handleLine(const QByteArray &line)
{
    const QString text = QString::fromUtf8(line);
    emit replyReceived(text);

    if (awaitingReply) {
        finishCurrent({ QueryResult::Status::Reply, text });
    } else if (draining) {
        qDebug() << "Late reply dropped:" << text;
        stopDraining();
    } else {
        qDebug() << "Reply that no query asked for:" << text;
    }
}

void QueryChannel::onSilence()
{
    // Second silence in a row: at 3000 ms each, the next command goes out about 6000 ms after the
    // last byte.
    if (draining) {
        // The late reply did not come; what part of it arrived will not be completed.
        replyBuffer.clear();
        scannedBytes = 0;
        stopDraining();
        return;
    }
    if (!awaitingReply)
        return;
    // Set before finishCurrent(), whose startNext() would otherwise send the next command; the
    // timer starts after it because finishCurrent() stops it.
    draining = true;
    finishCurrent({ QueryResult::Status::TimedOut, {} });
    silenceTimer->start();
}

void QueryChannel::stopDraining()
{
    silenceTimer->stop();
    draining = false;
    startNext();
}

void QueryChannel::finishCurrent(QueryResult result)
{
    silenceTimer->stop();
    awaitingReply = false;
    // Recorded before startNext() can replace `current` and restart the clock.
    record(result);
    emit exchangeFinished(current.id, result);
    startNext();
}

void QueryChannel::onConnectionLost()
{
    silenceTimer->stop();
    replyBuffer.clear();
    scannedBytes = 0;
    draining = false;

    const QueryResult lost { QueryResult::Status::Disconnected, {} };
    // The ids are collected first, so that slots run only once the queue is empty and the flags
    // are reset. Commands still queued end as Disconnected but get no history entry.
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
