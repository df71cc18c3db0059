// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: the command console.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/link/querychannel.h"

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
        if (outcome.status == ReadOutcome::Status::BadReply)
            showCritical(badReplyText(outcome));
        else
            showCritical(tr("The instrument's replies got out of step with the queries: a line "
                            "came that no query asked for.\n\nNothing of this reading was "
                            "used; please try again."));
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

// A reply of the wrong shape is another query's, or no reply at all.
QString MainWindow::badReplyText(const ReadOutcome &outcome) const
{
    const QString cause = outcome.values == outcome.expectedValues
        ? tr("it holds a value that is not a number")
        : tr("it has %1 values where %2 were expected")
              .arg(outcome.values)
              .arg(outcome.expectedValues);
    return tr("The reply to the query \"%1\" is not what was asked for: %2. The instrument's "
              "replies may be out of step with the queries.\n\nNothing of this reading was "
              "used; please try again.")
        .arg(outcome.query, cause);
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
