// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/historystore.h"

#include <QObject>
#include <QThread>

class RecorderWorker;

// Stores readings in a thread of its own, one after another in the order given, so that a
// database that is slow, locked or far away never holds up the window. The store is opened
// in that thread on the first reading and kept open while its address stays the same. The
// outcome of each reading is told by a signal, in the thread that owns the recorder.
class BackgroundRecorder : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundRecorder(QObject *parent = nullptr);
    ~BackgroundRecorder() override;

    // Queues the reading for the store at `address` (a store address as the user gives it).
    void record(const QString &address, const Reading &reading, const RecordContext &context);

signals:
    // `stored` is false when the reading repeats the stored reading `readingId`.
    void recorded(qint64 readingId, bool stored);
    // The message names the store, without any password, and the cause.
    void failed(const QString &message);

private:
    QThread thread;
    RecorderWorker *worker = nullptr;
};
