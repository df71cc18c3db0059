// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/terms/errortermreader.h"
#include "core/instrument/identity.h"
#include "gui/pdf/pdfwriter.h"
#include "core/health/healthreport.h"
#include "core/link/querychannel.h"

#include <QAbstractItemView>
#include <QAbstractSocket>
#include <QDateTime>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ErrorTerm;
class HealthPanel;
class LogView;
class QLabel;
class QLayout;
class QTableWidgetItem;
class QTcpSocket;
class QTimer;
class VnaInfo;

struct SaveResult;
struct SettingReading;
class BackgroundRecorder;

namespace Ui {
class MainWindow;
}

// The application's one window. It owns the connection to the instrument, the instrument
// information, the error terms of the last reading and their charts. Its operations live
// beside the subsystem they belong to: navigation and log in app/, the connection and console
// in link/, the information table and the reading of the error terms in data/, the graph
// pages in graphs/ and the saving of files in export/.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void appendLog(const QString &text);
    void switchPage(int page);
    void selectGraphPage(int index);
    void sendCommand(const QString &command);

    bool writeCsv(const QString &fileName);
    bool writePdf(const QString &fileName);
    bool writeTouchstone(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void socketConnected();
    void socketDisconnected();
    void socketError(QAbstractSocket::SocketError socketError);
    void on_pushButton_Connect_clicked();
    void on_pushButton_Send_clicked();
    void on_lineEdit_Command_returnPressed();
    void on_pushButton_Error_Terms_clicked();
    void on_pushButtonClear_clicked();
    void on_tableWidget_vna_itemChanged(QTableWidgetItem *item);
    void on_pushButton_info_clicked();
    void on_pushButton_settings_clicked();
    void on_pushButton_intro_clicked();
    void on_pushButton_setup_clicked();
    void on_pushButton_ET_clicked();
    void on_comboBox_ET_currentTextChanged(const QString &arg1);
    void on_pushButton_g1_clicked();
    void on_pushButton_g2_clicked();
    void on_pushButton_g3_clicked();
    void on_pushButton_saveCSV_clicked();
    void on_pushButton_savePDF_clicked();
    void on_pushButton_saveTouchstone_clicked();
    void on_pushButton_back_clicked();
    void on_pushButton_check_clicked();

private:
    // app/
    void showCritical(const QString &text);
    void restoreSettings();
    void saveSettings() const;
    void setupShortcuts();
    void addAboutButton();
    void showAbout();
    void showNotice(const QString &text);
    void fitIntroPicture();
    void setOperationRunning(bool running);
    void updateControls();

    // link/
    void showConnectionState(bool connected);
    void sendConsoleLine();
    void reportDroppedConnection(QueryResult::Status reason);
    void reportUnanswered(const ReadOutcome &outcome);
    QString badReplyText(const ReadOutcome &outcome) const;
    void reportLeftOut(const ErrorTermReading &read);

    // data/
    bool readVnaInfo(QString *unanswered);
    void fillVnaTable();
    void showEditedValue(int row, const SettingReading &setting);
    void acquireErrorTerms();
    void showReadingProgress(const ReadProgress &progress);
    void applyAcquisition(const ErrorTermReading &reading);
    void showNoCalibration(const ErrorTermReading &reading);

    // graphs/
    void buildGraphPages();
    void setupSingleGraph();
    // Shows term `index` of the last reading on the single-graph page.
    bool showSingleTerm(int index);

    // health/
    void setupHealth();
    void updateHealth();
    void checkShownReading();
    void storeInHistory();
    void showHistoryFailure(const QString &message);
    void markCharts();
    void markSingleGraph();
    std::optional<PdfCoverPage> healthCoverPage() const;

    // export/
    QString askSaveFileName(const QString &filter, const QString &suffix);
    std::function<void(int)> progressReporter();
    bool finishSave(const QString &fileName, const SaveResult &result);

    std::unique_ptr<Ui::MainWindow> ui;
    QTcpSocket *socket = nullptr;
    QueryChannel *channel = nullptr;
    LogView *logView = nullptr;
    std::unique_ptr<VnaInfo> vnaInfo;
    InstrumentIdentity identity;
    // The last reading of the error terms; after a reading without calibration it has the
    // sweep and the calibration state but no terms.
    ErrorTermReading reading;
    // The reading the graphs show and the instrument it came from, for the Touchstone files.
    ErrorTermReading shownReading;
    InstrumentIdentity shownIdentity;
    std::unique_ptr<ErrorTerm> singleTerm;
    std::vector<std::unique_ptr<ErrorTerm>> graphs;
    // Which instrument the terms on screen came from and when, for the name a save proposes.
    QString readingSerial;
    QDateTime readingTime;
    // The introduction picture at full size; it is shown smaller on a low window.
    QPixmap introPicture;
    QLabel *statusLabel = nullptr;
    HealthPanel *healthPanel = nullptr;
    // The check of the reading on screen, when there is one.
    HealthReport healthReport;
    bool hasHealthReport = false;
    // A passing notice in the status bar that leaves the connection state and copyright shown.
    QLabel *noticeLabel = nullptr;
    QTimer *noticeTimer = nullptr;
    int singleGraphBuilt = 0;
    int graphPagesBuilt = 0;
    int previousPage = 0;
    // The information has been read on this connection, so error terms may be asked for.
    bool instrumentReady = false;
    // How the information table starts an edit when no sequence runs.
    QAbstractItemView::EditTriggers tableEditTriggers;
    // A reading or a save is under way; they exclude each other.
    bool operationRunning = false;
    // Stores each completed reading in the history, in a thread of its own; made when needed.
    BackgroundRecorder *historyRecorder = nullptr;
};
