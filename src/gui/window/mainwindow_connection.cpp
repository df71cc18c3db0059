// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: connecting to the instrument's SCPI server and following the
// connection's state.

#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/log/logformat.h"
#include "core/link/instrumentaddress.h"

#include <QDebug>
#include <QTcpSocket>

void MainWindow::on_pushButton_Connect_clicked()
{
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->abort();
        socket->disconnectFromHost();
        // Cancelling an attempt brings no signal of its own; the fields must come back.
        ui->groupBox_Server->setEnabled(true);
        return;
    }
    // The host field also takes a VISA socket resource, whose port wins over the port field.
    // An empty field goes to the socket as it is, which reports a host that was not found.
    const auto port = static_cast<quint16>(ui->spinBox_Port->value());
    QString error;
    const auto address = InstrumentAddress::parse(ui->lineEdit_Ip->text(), port, &error);
    if (!address && !ui->lineEdit_Ip->text().trimmed().isEmpty()) {
        showCritical(error);
        return;
    }
    ui->groupBox_Server->setEnabled(false);
    socket->connectToHost(address ? address->host : ui->lineEdit_Ip->text(),
                          address ? address->port : port, QIODevice::ReadWrite,
                          QAbstractSocket::AnyIPProtocol);
}

void MainWindow::socketConnected()
{
    qDebug() << "CONNECTED TO VNA";
    appendLog(QStringLiteral("<font color=\"Light Green\">CONNECTED TO VNA</font>"));
    showConnectionState(true);
    QString unanswered;
    setOperationRunning(true);
    const bool read = readVnaInfo(&unanswered);
    setOperationRunning(false);
    if (!read)
        return; // the connection went while reading; the disconnect has been handled
    fillVnaTable();
    instrumentReady = true;
    updateControls();
    switchPage(2);
    if (!unanswered.isEmpty())
        showCritical(tr("The instrument did not answer the query \"%1\".\n\nThe information read "
                        "before it is shown; the rest was not read. Please check the instrument, "
                        "then connect again.")
                         .arg(unanswered));
}

void MainWindow::socketDisconnected()
{
    qDebug() << "DISCONNECTED FROM VNA";
    appendLog(QStringLiteral("<font color=\"Green\">DISCONNECTED FROM VNA</font>"));
    instrumentReady = false;
    showConnectionState(false);
}

void MainWindow::socketError(QAbstractSocket::SocketError socketError)
{
    const QString error = socket->errorString().toUpper();
    appendLog(LogFormat::coloured(QStringLiteral("Red"), error));
    appendLog(QString());

    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        showCritical(tr("The connection was refused.\n\nPlease make sure the Socket Server is "
                        "ON\nand check the IP Address and Port settings."));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        break;
    case QAbstractSocket::HostNotFoundError:
        showCritical(tr("The server was not found.\n\nPlease check the IP Address and Port "
                        "settings."));
        break;
    default:
        showCritical(tr("The following server communication error occurred:\n\n %1.").arg(error));
        break;
    }
    ui->groupBox_Server->setEnabled(true);
}

// While connected the server group stays usable but its host and port are fixed.
void MainWindow::showConnectionState(bool connected)
{
    statusLabel->setText(connected ? tr("CONNECTED") : tr("DISCONNECTED"));
    ui->pushButton_Connect->setText(connected ? tr("Disconnect") : tr("Connect"));
    if (connected)
        ui->groupBox_Server->setEnabled(true);
    const QList<QWidget *> serverFields { ui->label_Ip, ui->lineEdit_Ip, ui->label_Port,
                                          ui->spinBox_Port };
    for (QWidget *field : serverFields)
        field->setEnabled(!connected);
    updateControls();
}
