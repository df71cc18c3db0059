// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/log/logview.h"

#include "gui/log/logformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

LogView::LogView(QTextBrowser *view, QObject *parent)
    : QObject(parent)
    , view(view)
{
    flushTimer.setSingleShot(true);
    flushTimer.setInterval(FlushIntervalMs);
    connect(&flushTimer, &QTimer::timeout, this, &LogView::flush);
    burstClock.start();
}

// Local time without asking for the time zone at each entry, which costs a look at the zone
// file every time: the offset is taken again once a second.
QTime LogView::now()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    if (!offsetAge.isValid() || offsetAge.elapsed() >= 1000) {
        utcOffsetSecs = QDateTime::currentDateTime().offsetFromUtc();
        offsetAge.start();
    }
    return utc.addSecs(utcOffsetSecs).time();
}

void LogView::append(const QString &html)
{
    add({ now(), Entry::Kind::Html, html, {} });
}

void LogView::appendReceived(const QByteArray &line, bool expected)
{
    add({ now(), expected ? Entry::Kind::ExpectedLine : Entry::Kind::UnaskedLine, {}, line });
}

QString LogView::Entry::markup() const
{
    return kind == Kind::Html ? html : LogFormat::receivedLine(line, kind == Kind::ExpectedLine);
}

void LogView::add(Entry entry)
{
    if (!flushTimer.isActive()) {
        if (burstClock.elapsed() > FlushIntervalMs) {
            burstClock.restart();
            burstCount = 0;
            burstWriteNs = 0;
        }
        if (!gatheringAll && ++burstCount <= BurstEntries
            && burstWriteNs < BurstWriteMs * qint64(1000000)) {
            QElapsedTimer writing;
            writing.start();
            write({ entry }, 0);
            burstWriteNs += writing.nsecsElapsed();
            return;
        }
        flushTimer.start();
    }
    if (gathered.size() == MaxEntriesPerFlush) {
        gathered.pop_front();
        ++leftOut;
    }
    gathered.push_back(std::move(entry));
}

void LogView::clear()
{
    flushTimer.stop();
    gathered.clear();
    leftOut = 0;
    view->clear();
}

void LogView::setGatheringAll(bool on)
{
    gatheringAll = on;
    if (on)
        return;
    flush();
    // What the sequence logged was no flood: the entries after it are written at once again.
    burstClock.restart();
    burstCount = 0;
    burstWriteNs = 0;
}

void LogView::flush()
{
    flushTimer.stop();
    if (gathered.empty())
        return;
    std::deque<Entry> entries;
    entries.swap(gathered);
    write(entries, leftOut);
    leftOut = 0;
    // The next burst is measured from here, so a steady flood is written once an interval.
    burstClock.restart();
    burstCount = BurstEntries;
}

// All entries go in with one edit, so the view lays itself out once.
void LogView::write(const std::deque<Entry> &entries, int leftOutCount)
{
    QScrollBar *scrollBar = view->verticalScrollBar();
    const bool atBottom = scrollBar->value() == scrollBar->maximum();
    QTextDocument *document = view->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const auto insert = [&](const QTime &time, const QString &html) {
        if (!document->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        else
            cursor.setCharFormat(QTextCharFormat());
        if (!html.isEmpty())
            cursor.insertHtml(LogFormat::timestampedEntry(time, html));
    };
    if (leftOutCount > 0)
        insert(entries.front().time,
               LogFormat::coloured(QStringLiteral("Grey"),
                                   QCoreApplication::translate(
                                       "MainWindow", "\u2026 %n more lines came too fast to show",
                                       nullptr, leftOutCount)));
    for (const Entry &entry : entries)
        insert(entry.time, entry.markup());
    // The oldest entries go in bulk, now and then: removing lines at the top makes the view
    // lay out everything below again.
    if (document->blockCount() > MaxEntries + MaxEntriesPerFlush) {
        QTextCursor top(document);
        top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                         document->blockCount() - MaxEntries);
        top.removeSelectedText();
    }
    cursor.endEditBlock();
    if (atBottom)
        scrollBar->setValue(scrollBar->maximum());
}
