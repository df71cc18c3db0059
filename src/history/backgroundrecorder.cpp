// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/backgroundrecorder.h"

// Lives in the recorder's thread: the store's connection belongs to that thread.
class RecorderWorker : public QObject
{
    Q_OBJECT

public:
    // Reached only through the calls that BackgroundRecorder queues, so readings are handled one
    // at a time. Each call ends in exactly one signal, recorded or failed.
    void record(const QString &address, const Reading &reading, const RecordContext &context)
    {
        StoreError error;
        if (!openFor(address, &error)) {
            emit failed(error.message);
            return;
        }
        const auto result = store->record(reading, context, std::nullopt, &error);
        if (!result) {
            // A store that failed once may have gone away; the next reading opens it anew.
            store.reset();
            emit failed(error.message);
            return;
        }
        emit recorded(result->readingId, result->stored);
    }

    void close() { store.reset(); }

signals:
    void recorded(qint64 readingId, bool stored);
    void failed(const QString &message);

private:
    bool openFor(const QString &address, StoreError *error)
    {
        // The address is compared as text, so another spelling of the same store closes it and
        // opens it again.
        if (store && address == openAddress)
            return true;
        // Closed before the new address is parsed: after a bad address no store is open, and the
        // null store makes the next call try again whatever openAddress still says.
        store.reset();
        const AddressResult parsed = StoreAddresses::parse(address);
        if (!parsed.address) {
            *error = { StoreError::Kind::Address, parsed.error };
            return false;
        }
        store = HistoryStore::open(*parsed.address, StoreDatabase::Missing::Create, error);
        openAddress = address;
        return store != nullptr;
    }

    std::unique_ptr<HistoryStore> store;
    QString openAddress;
};

BackgroundRecorder::BackgroundRecorder(QObject *parent) : QObject(parent), worker(new RecorderWorker)
{
    // The worker was made without a parent because Qt does not move an object that has one. Its
    // deletion is therefore tied to the end of the thread.
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &RecorderWorker::recorded, this, &BackgroundRecorder::recorded);
    connect(worker, &RecorderWorker::failed, this, &BackgroundRecorder::failed);
    thread.setObjectName(QStringLiteral("history recorder"));
    thread.start();
}

BackgroundRecorder::~BackgroundRecorder()
{
    // The store closes in its own thread; a reading being stored is finished first.
    QMetaObject::invokeMethod(worker, [worker = worker] { worker->close(); }, Qt::QueuedConnection);
    // The wait is needed because destroying a QThread that still runs aborts the program. It has
    // no time limit, so a slow store holds up the destructor.
    thread.quit();
    thread.wait();
}

void BackgroundRecorder::record(const QString &address, const Reading &reading,
                                const RecordContext &context)
{
    // The lambda holds its own copies of the address, reading and context, so the caller may
    // change or drop theirs as soon as this returns.
    QMetaObject::invokeMethod(
        worker, [worker = worker, address, reading, context] { worker->record(address, reading, context); },
        Qt::QueuedConnection);
}

#include "backgroundrecorder.moc"
