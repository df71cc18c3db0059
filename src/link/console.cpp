// MainWindow operations: the command console and the path of every command and reply.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "link/querychannel.h"

#include <QTcpSocket>

void MainWindow::socketReadyRead()
{
    channel->receive(socket->readAll());
}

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
// another operation is waiting for; its reply shows up in the log.
void MainWindow::sendConsoleLine()
{
    const QString command = ui->lineEdit_Command->text();
    if (!command.isEmpty())
        sendCommand(command);
    ui->lineEdit_Command->clear();
}

// Runs one query of a multi-query operation. A silent instrument is reported by naming the
// query; a lost connection needs no report of its own, the log shows it.
bool MainWindow::queryOrReport(const QString &query, QString *reply)
{
    const QueryResult result = channel->query(query);
    if (result.hasReply()) {
        *reply = result.reply;
        return true;
    }
    if (result.status == QueryResult::Status::TimedOut)
        showCritical(tr("The instrument did not answer the query \"%1\".\n\nNothing was changed; "
                        "please check the instrument and try again.")
                         .arg(query));
    return false;
}
