// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/lineframer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QVector>

class QTcpSocket;
class QTimer;

// How one exchange with the instrument ended. Only `Reply` carries a reply; the others say
// why there is none, so that a missing reply is never mistaken for an empty one.
struct QueryResult
{
    enum class Status {
        Reply, // the reply line arrived (with its line feed)
        Sent, // a command that expects no reply was written
        TimedOut, // the instrument fell silent before the reply was complete
        TooSlow, // the reply kept coming but did not end within its deadline
        TooLarge, // the reply grew beyond the largest one allowed; the connection was closed
        OutOfStep, // replies could not be matched to queries any more (see QueryChannel)
        Refused, // nothing was sent: a command must be a single line
        Disconnected, // the connection was lost or closed while waiting
        NotConnected, // nothing was sent: there was no connection
    };

    Status status = Status::NotConnected;
    // The bytes of the reply as received, UTF-8, with the line feed.
    QByteArray reply;

    bool hasReply() const { return status == Status::Reply; }
    bool lostConnection() const
    {
        return status == Status::Disconnected || status == Status::NotConnected;
    }
    // The reply decoded; meant for short replies and for display.
    QString text() const { return QString::fromUtf8(reply); }
};

Q_DECLARE_METATYPE(QueryResult)
Q_DECLARE_METATYPE(QueryResult::Status)

// What the link recorded of one exchange, for diagnostics.
struct ExchangeRecord
{
    QString command;
    QueryResult::Status status = QueryResult::Status::NotConnected;
    int replyLength = 0;
    qint64 elapsedMs = 0;
};

// The one path for commands and replies over the instrument's SCPI socket.
//
// SCPI replies carry no tag saying which query they answer; an instrument answers its queries
// one line each, in order (no client can tell replies apart from a server that does not).
// The channel keeps that count exact or says that it cannot:
// - Commands go out one at a time, each a single line; a query holds the line until its reply
//   has come. Replies are framed by their line feed.
// - A line that arrives while no query is waiting is a slip: the stream is out of step, and
//   slipCount() goes up. A query that times out or is too slow also leaves the stream out of
//   step, since its reply may still come (it is not counted as a slip: the caller was told).
// - Before anything is sent on a stream that is out of step, the channel brings it back in
//   step: it sends "*OPC?", which every SCPI instrument answers with "1" once it has worked
//   through what it was sent, and drops every line up to that answer. Without the answer
//   within twice the time-out, the connection is closed: only a new connection is in step.
// - A run of queries that must stand or fall together uses QueryRun, which fails as soon as a
//   slip happens during it and ends with a closing "*OPC?" whose answer must be the very next
//   line, so that an extra or a missing line anywhere in the run is found.
// A wait ends with the reply; with a time-out once the instrument has been silent for
// timeoutMs(); when the reply has not ended by its deadline (twice the time-out, plus one
// second for every MinimumBytesPerSecond expected or received); or at once when the
// connection goes. A line longer than MaxReplyBytes closes the connection.
class QueryChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 3000;
    // Room for 100,001 points of two values with 17 significant digits and an exponent
    // (25 bytes a value with its comma, 5 MB in all), with more than half as much to spare.
    static constexpr int MaxReplyBytes = 8 * 1024 * 1024;
    // The slowest pace a long reply may keep.
    static constexpr int MinimumBytesPerSecond = 64 * 1024;

    explicit QueryChannel(QTcpSocket *socket, QObject *parent = nullptr);
    ~QueryChannel() override;

    // Sends `command` and waits for the end of its exchange while the event loop runs.
    // `expectedBytes`, the size the reply will about have, lengthens its deadline.
    QueryResult query(const QString &command, int expectedBytes = 0);

    // Queues `command` without waiting; its reply, if any, shows up through lineReceived().
    // Returns false when nothing was queued (no connection, an empty or a multi-line command).
    bool post(const QString &command);

    // The bytes read from the socket, in the order they arrived.
    void receive(const QByteArray &bytes);

    bool isConnected() const;
    bool isIdle() const;
    bool isInStep() const { return !outOfStep; }
    // A caller that found a reply not to be its query's says so: the stream is brought back
    // in step before anything else is sent.
    void markOutOfStep();
    // How many lines so far arrived that no query was waiting for.
    quint64 slipCount() const { return slips; }
    int timeoutMs() const { return replyTimeoutMs; }
    void setTimeoutMs(int ms);

    static bool isSingleLine(const QString &command);
    // The closing query of a run and of bringing the stream back in step.
    static QString syncQuery();

    // The most recent exchanges, oldest first.
    QVector<ExchangeRecord> history() const { return records; }

public slots:
    // Takes everything the socket has received. Whoever owns the socket connects its
    // readyRead() here, so that the channel sees every byte.
    void readFromSocket();

signals:
    void commandSent(const QString &command);
    // Every line as it arrived, including late and unrequested ones; `expected` is false for
    // those that no query was waiting for.
    void lineReceived(const QByteArray &line, bool expected);
    void exchangeFinished(quint64 id, const QueryResult &result);
    // The channel closed the connection itself: `reason` is TooLarge or OutOfStep.
    void connectionDropped(QueryResult::Status reason);

private:
    friend class QueryRun;

    struct Exchange
    {
        quint64 id = 0;
        QString command;
        bool expectsReply = false;
        // The closing query of a run: its answer must be the next line.
        bool closesRun = false;
        int expectedBytes = 0;
    };

    quint64 enqueue(const QString &command, int expectedBytes, bool closesRun);
    QueryResult wait(quint64 id);
    void startNext();
    void awaitSyncAnswers();
    void takeLines();
    void handleLine(const QByteArray &line);
    void slip();
    void finishCurrent(QueryResult result);
    void onSilence();
    void onDeadline();
    void restartDeadline();
    void drop(QueryResult::Status reason);
    void onConnectionLost(QueryResult::Status status);
    void record(const QueryResult &result);

    QPointer<QTcpSocket> socket;
    QTimer *silenceTimer;
    QTimer *deadlineTimer;
    int replyTimeoutMs = DefaultTimeoutMs;

    LineFramer framer;
    // Bytes of the current reply so far, for its deadline.
    qint64 replyBytes = 0;

    QQueue<Exchange> pending;
    Exchange current;
    bool awaitingReply = false;
    quint64 lastId = 0;
    QElapsedTimer exchangeClock;

    bool outOfStep = false;
    // Waiting for the owed "*OPC?" answers to bring the stream back in step.
    bool resyncing = false;
    // Answers to "*OPC?" that the instrument still owes.
    int syncsOwed = 0;
    quint64 slips = 0;

    QVector<ExchangeRecord> records;
};

// A run of queries that stands or falls together, such as reading every error term: once a
// slip has happened during the run, each further query fails as out of step without being
// sent; finish() ends the run with a check that the instrument answered exactly what it was
// asked. Timed-out queries do not fail the run by themselves; their callers decide.
class QueryRun
{
public:
    explicit QueryRun(QueryChannel *channel);

    QueryResult query(const QString &command, int expectedBytes = 0);
    // `Reply` when every reply of the run was matched to its query.
    QueryResult finish();

private:
    bool slipped() const;

    QPointer<QueryChannel> channel;
    quint64 slipsAtStart = 0;
};
