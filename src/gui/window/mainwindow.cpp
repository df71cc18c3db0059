// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/window/mainwindow.h"
#include "ui_mainwindow.h"

#include "gui/log/logformat.h"
#include "gui/log/logview.h"
#include "gui/window/windowsize.h"
#include "gui/charts/errorterm.h"
#include "core/instrument/vnainfo.h"
#include "core/link/querychannel.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int NoticeMs = 8000;
}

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
{
    registerResources();
    ui->setupUi(this);
    logView = new LogView(ui->textBrowser_Log, this);
    setWindowTitle(tr("Quorvin Error Terms"));
    // The form's size where the screen has room for it, else the available area: a request to
    // maximise is not honoured everywhere. The frame is not known before the window is shown;
    // the style's title bar and frame stand in for it.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    setGeometry(openingGeometry(size(), minimumSize(), screen()->availableGeometry(),
                                QMargins(border, titleBar, border, border)));
    introPicture = ui->label->pixmap(Qt::ReturnByValue);
    // Its width stays, so that only the height decides how far it shrinks.
    ui->label->setMinimumWidth(introPicture.width());
    ui->label->installEventFilter(this);

    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, &MainWindow::socketConnected);
    connect(socket, &QTcpSocket::disconnected, this, &MainWindow::socketDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &MainWindow::socketError);

    channel = new QueryChannel(socket, this);
    connect(socket, &QTcpSocket::readyRead, channel, &QueryChannel::readFromSocket);
    connect(channel, &QueryChannel::commandSent, this, [this](const QString &command) {
        appendLog(LogFormat::coloured(QStringLiteral("Yellow"), command));
    });
    connect(channel, &QueryChannel::lineReceived, logView, &LogView::appendReceived);
    connect(channel, &QueryChannel::connectionDropped, this, [this](QueryResult::Status reason) {
        // Told once the channel has finished with the connection, not from inside its handling.
        QTimer::singleShot(0, this, [this, reason] { reportDroppedConnection(reason); });
    });

    ui->groupBox_Command->setEnabled(false);

    statusLabel = new QLabel(tr("DISCONNECTED"));
    statusLabel->setMinimumSize(0, 0);
    statusLabel->setMargin(2);
    statusLabel->setIndent(8);
    statusLabel->setStyleSheet(QStringLiteral("font: 12px \"Roboto\";"));
    statusBar()->addWidget(statusLabel, 0);
    statusBar()->addWidget(ui->label_copyright, 0);
    // A temporary status-bar message would hide the two labels above; the notice has a label
    // of its own instead.
    noticeLabel = new QLabel;
    noticeLabel->setObjectName(QStringLiteral("label_notice"));
    noticeLabel->setStyleSheet(statusLabel->styleSheet());
    statusBar()->addPermanentWidget(noticeLabel);
    noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    noticeTimer->setInterval(NoticeMs);
    connect(noticeTimer, &QTimer::timeout, noticeLabel, &QLabel::clear);

    setupHealth();
    ui->progressBar->hide();
    tableEditTriggers = ui->tableWidget_vna->editTriggers();
    updateControls();
    switchPage(0);

    addAboutButton();
    setupShortcuts();
    restoreSettings();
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
    // Before the connection goes, so that the page kept is the one the user saw.
    saveSettings();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        qDebug() << "DISCONNECTING";
        socket->abort();
        socket->disconnectFromHost();
    }
    qDebug() << "EXITING APPLICATION";
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->label && event->type() == QEvent::Resize)
        fitIntroPicture();
    return QMainWindow::eventFilter(watched, event);
}

// The picture is drawn from its vector source at the screen's pixel density, so that it stays
// sharp on a scaled desktop; the bitmap of the form stands in should the source not render.
void MainWindow::fitIntroPicture()
{
    const int height = qMin(ui->label->height(), introPicture.height());
    if (height <= 0)
        return;
    const qreal ratio = ui->label->devicePixelRatioF();
    const QPixmap shown = ui->label->pixmap(Qt::ReturnByValue);
    if (shown.height() == qRound(height * ratio) && qFuzzyCompare(shown.devicePixelRatio(), ratio))
        return;
    const QSize size(qRound(introPicture.width() * qreal(height) / introPicture.height()), height);
    QSvgRenderer source(QStringLiteral(":/new/icons/images/intro.svg"));
    if (!source.isValid()) {
        ui->label->setPixmap(introPicture.scaledToHeight(height, Qt::SmoothTransformation));
        return;
    }
    QPixmap picture(size * ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    source.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(ratio);
    ui->label->setPixmap(picture);
}

void MainWindow::showCritical(const QString &text)
{
    // Error texts can quote what the user typed or the instrument sent: never rich text.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainWindow::showNotice(const QString &text)
{
    noticeLabel->setText(text);
    noticeTimer->start();
}

void MainWindow::setOperationRunning(bool running)
{
    operationRunning = running;
    // Each entry written at once would cost a layout and a paint between two queries.
    logView->setGatheringAll(running);
    updateControls();
}

// Controls that start an exchange or read the terms wait while another operation runs.
void MainWindow::updateControls()
{
    const bool connected = socket->state() == QAbstractSocket::ConnectedState;
    ui->groupBox_Command->setEnabled(connected && !operationRunning);
    ui->pushButton_Error_Terms->setEnabled(connected && instrumentReady && !operationRunning);
    // A save needs a reading: without one there is nothing to put in the file.
    const bool canSave = !operationRunning && !graphs.empty();
    ui->pushButton_saveCSV->setEnabled(canSave);
    ui->pushButton_savePDF->setEnabled(canSave);
    ui->pushButton_saveTouchstone->setEnabled(canSave);
    ui->comboBox_ET->setEnabled(!operationRunning);
    // An edit in the table goes to the instrument at once; while a sequence runs the table
    // only shows.
    ui->tableWidget_vna->setEditTriggers(operationRunning ? QAbstractItemView::NoEditTriggers
                                                          : tableEditTriggers);
}
