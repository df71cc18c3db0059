#pragma once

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
        Disconnected, // the connection was lost or closed while waiting
        NotConnected, // nothing was sent: there was no connection
    };

    Status status = Status::NotConnected;
    QString reply;

    bool hasReply() const { return status == Status::Reply; }
    bool lostConnection() const
    {
        return status == Status::Disconnected || status == Status::NotConnected;
    }
};

Q_DECLARE_METATYPE(QueryResult)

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
// Commands go out one at a time in the order they were asked for: a query (a command with a
// "?") holds the line until its reply has come, so that no reply can be taken for another's.
// Replies are framed by their line feed from the received bytes. A wait ends with the reply,
// with a time-out once the instrument has been silent for `timeoutMs()`, or at once when the
// connection goes. After a time-out the line stays held until the late reply has come (it
// is logged and dropped) or the instrument has been silent for another time-out, so that a
// late reply is never taken for the next query's.
class QueryChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 3000;

    explicit QueryChannel(QTcpSocket *socket, QObject *parent = nullptr);
    ~QueryChannel() override;

    // Sends `command` and waits for the end of its exchange while the event loop runs.
    QueryResult query(const QString &command);

    // Queues `command` without waiting; its reply, if any, shows up through replyReceived().
    // Returns false when nothing was queued (no connection or an empty command).
    bool post(const QString &command);

    // The bytes read from the socket, in the order they arrived.
    void receive(QByteArray bytes);

    bool isConnected() const;
    bool isIdle() const;
    int timeoutMs() const { return replyTimeoutMs; }
    void setTimeoutMs(int ms);

    // The most recent exchanges, oldest first.
    QVector<ExchangeRecord> history() const { return records; }

signals:
    void commandSent(const QString &command);
    // Every reply line as it arrived, including late and unrequested ones.
    void replyReceived(const QString &reply);
    void exchangeFinished(quint64 id, const QueryResult &result);

private:
    struct Exchange
    {
        quint64 id = 0;
        QString command;
        bool expectsReply = false;
    };

    quint64 enqueue(const QString &command);
    void startNext();
    void takeLines();
    void handleLine(const QByteArray &line);
    void finishCurrent(QueryResult result);
    void onSilence();
    void stopDraining();
    void onConnectionLost();
    void record(const QueryResult &result);

    QPointer<QTcpSocket> socket;
    QTimer *silenceTimer;
    int replyTimeoutMs = DefaultTimeoutMs;

    // Received bytes not yet framed into lines.
    QByteArray replyBuffer;
    int scannedBytes = 0;

    QQueue<Exchange> pending;
    Exchange current;
    bool awaitingReply = false;
    quint64 lastId = 0;
    QElapsedTimer exchangeClock;

    // A query timed out and its reply may still come: nothing is sent meanwhile.
    bool draining = false;

    QVector<ExchangeRecord> records;
};
