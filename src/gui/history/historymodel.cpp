// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/history/historymodel.h"

#include "history/historystore.h"

namespace {

// Feeds a table view with stored readings, one page per fetch. Calling show resets the rows and
// loads the first page; the view then asks canFetchMore and calls fetchMore as it scrolls, until
// exhausted is set. That flag also guards the store pointer, since fetchMore returns before using
// the store whenever it is set.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent) { }

void HistoryModel::show(HistoryStore *newStore, const ListFilter &newFilter)
{
    store = newStore;
    filter = newFilter;
    beginResetModel();
    rows.clear();
    // A null store counts as exhausted, so the fetch below is skipped and the model stays empty.
    exhausted = store == nullptr;
    endResetModel();
    // The first page at once, so that the view shows rows without waiting to be scrolled.
    if (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

// A linear scan of the fetched rows, so -1 can also mean that the reading lies on a page not
// loaded yet.
int HistoryModel::rowOf(qint64 id) const
{
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).row.id == id)
            return row;
    }
    return -1;
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool HistoryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !exhausted;
}

void HistoryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The key of the last row marks where the next page starts; it stays unset for the first page.
    std::optional<PageKey> after;
    if (!rows.isEmpty())
        after = ReadingPages::keyOf(rows.constLast().row);
    StoreError error;
    const QVector<ListedReading> page
        = ReadingPages::newestFirst(store->database(), filter, after, pageSize, &error);
    if (error) {
        // Set before the signal, so the view stops asking a failing store until show is called
        // again.
        exhausted = true;
        emit storeFailed(error.message);
        return;
    }
    // A short page is the last one. With a page size of 200, 137 rows end the listing, while
    // exactly 200 leave it open and the next, empty page closes it.
    exhausted = page.size() < pageSize;
    if (page.isEmpty())
        return;
    // The range is inclusive and must be announced before the rows are appended: 200 rows held and
    // 50 new give 200 to 249.
    beginInsertRows(QModelIndex(), rows.size(), rows.size() + page.size() - 1);
    rows += page;
    endInsertRows();
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const ListedReading &reading = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return display(reading, index.column());
    case Qt::ToolTipRole:
        return toolTip(reading, index.column());
    case IdRole:
        return reading.row.id;
    case Qt::TextAlignmentRole:
        return index.column() == Points ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

QVariant HistoryModel::display(const ListedReading &reading, int column) const
{
    switch (column) {
    case Time:
        return reading.row.completedAt.toLocalTime().toString(TimeFormat);
    case Instrument:
        return ReadingPages::instrumentText(reading.row.instrument);
    case Calibration:
        return reading.row.calibration;
    case Points:
        return reading.row.points;
    case Verdict:
        return reading.row.verdict;
    case LargestChange:
        return ReadingPages::changeText(reading);
    default:
        return QVariant();
    }
}

QVariant HistoryModel::toolTip(const ListedReading &reading, int column) const
{
    if (column == Time)
        return tr("%1 UTC").arg(reading.row.completedAt.toUTC().toString(TimeFormat));
    if (column == Verdict && !reading.row.verdict.isEmpty())
        return tr("Profile: %1").arg(reading.profileName);
    // Repeats the cell's text, which a narrow column may cut off.
    if (column == Instrument || column == Calibration || column == LargestChange)
        return display(reading, column);
    return QVariant();
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time:
        return tr("Time");
    case Instrument:
        return tr("Instrument");
    case Calibration:
        return tr("Calibration");
    case Points:
        return tr("Points");
    case Verdict:
        return tr("Verdict");
    case LargestChange:
        return tr("Largest change");
    default:
        return QVariant();
    }
}
