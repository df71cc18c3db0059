// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <deque>

class QTextBrowser;

// Writes the message log into its view, bounded and without stalling the window: entries that
// come slowly are written at once; a burst is gathered and written in one step at most every
// FlushIntervalMs, only its latest entries kept; the view keeps the latest MaxEntries (and
// up to MaxEntriesPerFlush more until it drops the oldest together).
class LogView : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 2000;
    static constexpr int MaxEntriesPerFlush = 500;
    static constexpr int FlushIntervalMs = 100;
    // Entries within one interval that are still written at once, and the time writing them
    // one by one may take: where writing is slow, the time runs out first, as otherwise the
    // writing itself would spread a flood so thin that it never looked like one.
    static constexpr int BurstEntries = 200;
    static constexpr int BurstWriteMs = FlushIntervalMs / 4;

    explicit LogView(QTextBrowser *view, QObject *parent = nullptr);

    // One entry: an HTML fragment, shown after a timestamp unless it is empty.
    void append(const QString &html);
    // A line as received; it is turned into markup only if it is written, so a flood of lines
    // costs little more than keeping the latest of them.
    void appendReceived(const QByteArray &line, bool expected);
    void clear();
    // Writes what is gathered now.
    void flush();
    // While on, every entry is gathered and written with the next flush, so that writing the
    // log never holds up a sequence of queries; switching it off writes what was gathered.
    void setGatheringAll(bool on);

private:
    struct Entry
    {
        enum class Kind : quint8 { Html, ExpectedLine, UnaskedLine };

        QTime time;
        Kind kind = Kind::Html;
        QString html;
        QByteArray line;

        QString markup() const;
    };

    QTime now();
    void add(Entry entry);
    void write(const std::deque<Entry> &entries, int leftOut);

    QTextBrowser *view;
    QTimer flushTimer;
    std::deque<Entry> gathered;
    int leftOut = 0;
    QElapsedTimer burstClock;
    int burstCount = 0;
    qint64 burstWriteNs = 0;
    bool gatheringAll = false;
    QElapsedTimer offsetAge;
    int utcOffsetSecs = 0;
};
