#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/logformat.h"
#include "data/errorterm.h"
#include "data/vnainfo.h"
#include "link/querychannel.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTcpSocket>

// The form's pictures are compiled into this library; a static library's resources have to
// be registered by name before use.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , vnaInfo(new VnaInfo)
    , frequencyReplies { QString(), QString(), QString() }
{
    registerResources();
    ui->setupUi(this);
    setWindowTitle(tr("Quorvin Error Terms"));

    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, &MainWindow::socketConnected);
    connect(socket, &QTcpSocket::disconnected, this, &MainWindow::socketDisconnected);
    connect(socket, &QTcpSocket::readyRead, this, &MainWindow::socketReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &MainWindow::socketError);

    channel = new QueryChannel(socket, this);
    connect(channel, &QueryChannel::commandSent, this, [this](const QString &command) {
        appendLog(LogFormat::coloured(QStringLiteral("Yellow"), command));
    });
    connect(channel, &QueryChannel::replyReceived, this,
            [this](const QString &reply) { appendLog(LogFormat::reply(reply)); });

    ui->groupBox_Command->setEnabled(false);

    statusLabel = new QLabel(tr("DISCONNECTED"));
    statusLabel->setMinimumSize(0, 0);
    statusLabel->setMargin(2);
    statusLabel->setIndent(8);
    statusLabel->setStyleSheet(QStringLiteral("font: 12px \"Roboto\";"));
    statusBar()->addWidget(statusLabel, 0);
    statusBar()->addWidget(ui->label_copyright, 0);

    ui->pushButton_Error_Terms->setEnabled(false);
    ui->progressBar->hide();
    switchPage(0);
}

MainWindow::~MainWindow()
{
    // The socket closes when the window's children go, after the form; its last signals must
    // not reach a window that is half destroyed.
    socket->disconnect(this);
    channel->disconnect(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        qDebug() << "DISCONNECTING";
        socket->abort();
        socket->disconnectFromHost();
    }
    qDebug() << "EXITING APPLICATION";
    event->accept();
}

void MainWindow::showCritical(const QString &text)
{
    // Error texts can quote what the user typed or the instrument sent: never rich text.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainWindow::setOperationRunning(bool running)
{
    operationRunning = running;
    updateControls();
}

// Controls that start an exchange or read the terms wait while another operation runs.
void MainWindow::updateControls()
{
    const bool connected = socket->state() == QAbstractSocket::ConnectedState;
    ui->groupBox_Command->setEnabled(connected && !operationRunning);
    ui->pushButton_Error_Terms->setEnabled(connected && instrumentReady && !operationRunning);
    ui->pushButton_saveCSV->setEnabled(!operationRunning);
    ui->pushButton_savePDF->setEnabled(!operationRunning);
    ui->comboBox_ET->setEnabled(!operationRunning);
}
