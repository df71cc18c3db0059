// SPDX-License-Identifier: GPL-3.0-or-later
// MainWindow operations: every completed reading goes into the history, off the GUI thread.

#include "gui/window/mainwindow.h"

#include "core/instrument/vnainfo.h"
#include "core/settings/settings.h"
#include "history/backgroundrecorder.h"

#include <QTcpSocket>

namespace {

// The reading the graphs show, as the one value the store keeps.
Reading readingOf(const ErrorTermReading &terms, const InstrumentIdentity &identity,
                  const VnaInfo &info)
{
    Reading reading;
    reading.identity = identity;
    for (int row = 0; row < info.names().size(); ++row)
        reading.information.append({ info.names().at(row), info.values().value(row) });
    reading.frequenciesHz = terms.sweep.frequenciesHz;
    reading.calibrationReply = terms.calibrationReply.trimmed();
    reading.calibrationState = terms.calibrationState;
    for (const TermReading &term : terms.terms) {
        ReadingTerm stored { term.catalogueIndex, term.name, {} };
        for (const QPointF &value : term.data.complexValues)
            stored.values.append(std::complex<double>(value.x(), value.y()));
        reading.terms.append(stored);
    }
    reading.leftOut = terms.leftOut;
    reading.completedAt = terms.takenAt.isValid() ? terms.takenAt.toUTC()
                                                  : QDateTime::currentDateTimeUtc();
    return reading;
}

} // namespace

// Called once the graphs of a reading are shown. The setting turns storing off; the store is
// the one the command line would use without --store.
void MainWindow::storeInHistory()
{
    Settings settings;
    if (!settings.value(SettingsKey::HistoryStoring, true).toBool() || shownReading.terms.isEmpty())
        return;
    if (!historyRecorder) {
        historyRecorder = new BackgroundRecorder(this);
        connect(historyRecorder, &BackgroundRecorder::failed, this, &MainWindow::showHistoryFailure);
        connect(historyRecorder, &BackgroundRecorder::recorded, this, [this](qint64 id, bool stored) {
            appendLog(stored ? tr("Stored as reading %1 of the history.").arg(id)
                             : tr("Unchanged since reading %1 of the history.").arg(id));
        });
    }
    const QString address = StoreAddresses::choose(
                                QString(), qEnvironmentVariable(StoreAddresses::EnvironmentVariable),
                                settings.value(SettingsKey::HistoryStore).toString())
                                .text;
    const RecordContext context { socket->peerName(), socket->peerPort(),
                                  QStringLiteral(ERRORTERMS_VERSION), QStringLiteral("window") };
    historyRecorder->record(address, readingOf(shownReading, shownIdentity, *vnaInfo), context);
}

// The reading stays on screen and its saves still work; the user learns once why it is not
// in the history.
void MainWindow::showHistoryFailure(const QString &message)
{
    const QString text = tr("This reading was not stored in the history: %1").arg(message);
    appendLog(text.toHtmlEscaped());
    showNotice(text);
}
