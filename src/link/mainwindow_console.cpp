// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the command console.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "link/querychannel.h"

#include <QRegularExpression>

void MainWindow::sendCommand(const QString &command)
{
    channel->post(command);
}

void MainWindow::on_pushButton_Send_clicked()
{
    sendConsoleLine();
}

void MainWindow::on_lineEdit_Command_returnPressed()
{
    sendConsoleLine();
}

// A typed command joins the channel's queue, so it never takes the place of a reply that
// another operation is waiting for; its reply shows up in the log. Pasted text of several
// lines is sent as that many commands, one exchange each.
void MainWindow::sendConsoleLine()
{
    const QString text = ui->lineEdit_Command->text();
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    for (const QString &command : text.split(lineBreaks, Qt::SkipEmptyParts))
        sendCommand(command);
    ui->lineEdit_Command->clear();
}

// Tells the user why a query of a multi-query operation has no reply. A lost connection (or
// the channel closing it) is reported on its own.
void MainWindow::reportUnanswered(const ReadOutcome &outcome)
{
    const QString &query = outcome.query;
    switch (outcome.reason) {
    case QueryResult::Status::TimedOut:
        showCritical(tr("The instrument did not answer the query \"%1\".\n\nNothing was changed; "
                        "please check the instrument and try again.")
                         .arg(query));
        break;
    case QueryResult::Status::TooSlow:
        showCritical(tr("The reply to the query \"%1\" kept coming too slowly and did not end "
                        "in time.\n\nNothing was changed; please check the instrument and try "
                        "again.")
                         .arg(query));
        break;
    case QueryResult::Status::OutOfStep:
        showCritical(tr("The instrument sent a line that no query asked for, so its replies "
                        "could not be matched to the queries.\n\nNothing was changed; please "
                        "try again."));
        break;
    case QueryResult::Status::Refused:
        showCritical(tr("The command \"%1\" spans several lines; a command must be a single "
                        "line.")
                         .arg(query));
        break;
    default:
        break;
    }
}

void MainWindow::reportDroppedConnection(QueryResult::Status reason)
{
    if (reason == QueryResult::Status::TooLarge)
        showCritical(tr("The instrument sent a reply larger than %1 MB, more than any reading "
                        "needs, so the connection was closed.\n\nNothing was changed; please "
                        "connect again.")
                         .arg(QueryChannel::MaxReplyBytes / (1024 * 1024)));
    else
        showCritical(tr("The instrument's replies could not be brought back in step with the "
                        "queries, so the connection was closed.\n\nNothing was changed; please "
                        "connect again."));
}
