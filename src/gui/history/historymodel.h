// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/readingpages.h"

#include <QAbstractTableModel>
#include <QVector>

class HistoryStore;

// The stored readings that a filter selects, newest first, fetched a page at a time as the
// view scrolls: a history of any size shows its first rows at once and never holds the window
// longer than one page's query. A store that fails stops the fetching and is told once.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, Instrument, Calibration, Points, Verdict, LargestChange, ColumnCount };
    // The reading's id, under Qt::UserRole of every column.
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int DefaultPageSize = 200;

    explicit HistoryModel(QObject *parent = nullptr);

    // Lists what `filter` selects of `store` (not owned) from its newest reading; nullptr
    // empties the model.
    void show(HistoryStore *store, const ListFilter &filter);
    void setPageSize(int rows) { pageSize = rows; }

    const ListedReading &readingAt(int row) const { return rows.at(row); }
    // The row of the reading `id` among those fetched so far, or -1.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The store could not be read: the message names the store and the cause.
    void storeFailed(const QString &message);

private:
    QVariant display(const ListedReading &reading, int column) const;
    QVariant toolTip(const ListedReading &reading, int column) const;

    HistoryStore *store = nullptr;
    ListFilter filter;
    QVector<ListedReading> rows;
    int pageSize = DefaultPageSize;
    bool exhausted = true;
};
