// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: reading the instrument information and its table, where the sweep
// settings can be changed.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/instrument/instrumentreader.h"
#include "core/instrument/vnainfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSignalBlocker>
#include <QTcpSocket>

namespace {
// The value a cell showed last time the instrument confirmed it, to go back to when an edit
// cannot be confirmed.
constexpr int ConfirmedValueRole = Qt::UserRole;
constexpr int ValueColumn = 1;
// A value longer than this is shown shortened, in full (up to MaxToolTipChars) in its tooltip:
// a cell or a tooltip of megabytes would stall every repaint.
constexpr int MaxCellChars = 60;
constexpr int MaxToolTipChars = 10000;

QString shortened(const QString &text, int limit)
{
    return text.size() <= limit ? text : text.left(limit - 1) + QChar(0x2026);
}

QString editHint()
{
    return QCoreApplication::translate("MainWindow",
                                       "Double-click to change this setting on the instrument; "
                                       "the cell then shows the value the instrument reads back.");
}

// Shows a value in its cell; `hint` is the cell's tooltip when the value fits.
void showValue(QTableWidgetItem *cell, const QString &text, const QString &hint)
{
    cell->setText(shortened(text, MaxCellChars));
    cell->setToolTip(text.size() > MaxCellChars ? shortened(text, MaxToolTipChars) : hint);
}
constexpr int ColumnWidth = 300;
} // namespace

// A query the instrument leaves unanswered ends the reading, and `unanswered` names it; a lost
// connection ends it too and leaves the record as it was.
bool MainWindow::readVnaInfo(QString *unanswered)
{
    const InstrumentReading info = InstrumentReader::readInfo(*channel, vnaInfo.get());
    if (info.outcome.status == ReadOutcome::Status::ConnectionLost)
        return false;
    if (info.outcome.reason == QueryResult::Status::OutOfStep) {
        // No row can be trusted; only a new connection starts in step.
        socket->abort();
        showCritical(tr("The instrument's replies got out of step with the queries while its "
                        "information was read, so the connection was closed.\n\nPlease "
                        "connect again."));
        return false;
    }
    identity = info.identity;
    if (info.outcome.status == ReadOutcome::Status::NoAnswer)
        *unanswered = info.outcome.query;
    return true;
}

void MainWindow::fillVnaTable()
{
    QTableWidget *table = ui->tableWidget_vna;
    table->setRowCount(VnaInfo::RowCount);
    table->setColumnCount(2);
    table->setFrameStyle(QFrame::NoFrame);
    const QStringList headers { tr("VNA"), tr("Information") };
    for (int column = 0; column < headers.size(); ++column) {
        auto *header = new QTableWidgetItem(headers.at(column));
        header->setTextAlignment(Qt::AlignLeft);
        table->setHorizontalHeaderItem(column, header);
    }

    const QSignalBlocker blocker(table);
    const QStringList names = vnaInfo->names();
    const QStringList values = vnaInfo->values();
    for (int row = 0; row < VnaInfo::RowCount; ++row) {
        auto *name = new QTableWidgetItem(names.at(row));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto *value = new QTableWidgetItem;
        value->setData(ConfirmedValueRole, values.at(row));
        if (VnaInfo::isEditableRow(row))
            showValue(value, values.at(row), editHint());
        else {
            showValue(value, values.at(row), QString());
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        }
        table->setItem(row, 0, name);
        table->setItem(row, ValueColumn, value);
    }
    table->setColumnWidth(0, ColumnWidth);
    table->setColumnWidth(ValueColumn, ColumnWidth);
    table->verticalHeader()->hide();
}

// Sends the edited setting and shows what the instrument reads back.
void MainWindow::on_tableWidget_vna_itemChanged(QTableWidgetItem *item)
{
    if (!item->tableWidget() || item->column() != ValueColumn
        || !VnaInfo::isEditableRow(item->row())) {
        qDebug() << "Incorrect use of changing table item";
        return;
    }
    const int row = item->row();
    if (operationRunning) {
        // An editor left open when a sequence began: its value must not go out in the middle
        // of that sequence, so the cell returns to what the instrument confirmed.
        const SettingReading refused {
            ReadOutcome::noAnswer(vnaInfo->queryForRow(row), QueryResult::Status::Refused), {}
        };
        showEditedValue(row, refused);
        return;
    }
    setOperationRunning(true);
    const SettingReading setting
        = InstrumentReader::applySetting(*channel, *vnaInfo, row, item->text());
    setOperationRunning(false);
    showEditedValue(row, setting);
    const QueryResult::Status reason = setting.outcome.reason;
    if (reason == QueryResult::Status::Refused || reason == QueryResult::Status::OutOfStep)
        reportUnanswered(setting.outcome);
}

// The table may have been refilled during the wait, so the cell is looked up again. Without a
// read-back value the cell returns to the last value the instrument confirmed.
void MainWindow::showEditedValue(int row, const SettingReading &setting)
{
    QTableWidgetItem *cell = ui->tableWidget_vna->item(row, ValueColumn);
    if (!cell)
        return;
    const QString text
        = setting.outcome.isComplete() ? setting.text : cell->data(ConfirmedValueRole).toString();
    const QSignalBlocker blocker(ui->tableWidget_vna);
    showValue(cell, text, editHint());
    cell->setData(ConfirmedValueRole, text);
}
