// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/saveresult.h"
#include "core/health/limitprofile.h"
#include "core/instrument/identity.h"

#include <QWidget>

#include <optional>

class DriftView;
class HistoryModel;
class HistoryStore;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QModelIndex;
class QPushButton;
class QSpinBox;
class QTableView;

// The history page: the stored readings, newest first, of the connected instrument or of every
// instrument, filtered by date; the drift of one term of an instrument over its calibrations.
// It asks for a reading to be opened or used as the reference; the window does either.
class HistoryPage : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryPage(QWidget *parent = nullptr);

    // The store is not owned; nullptr shows that there is none.
    void setStore(HistoryStore *store);
    // The instrument connected now: the listing shows its readings unless every instrument is
    // asked for. An instrument the store does not hold lists every instrument.
    void setConnectedInstrument(const InstrumentIdentity &identity);
    // The profile whose single limit a max-dB drift draws; not owned, may be nullptr.
    void setProfile(const LimitProfile *profile);
    // Reads the instruments and the listing again.
    void refresh();

    HistoryModel *model() const { return historyModel; }
    DriftView *driftView() const { return drift; }
    // The reading of the current row, or 0.
    qint64 currentReadingId() const;

    SaveResult saveDriftCsv(const QString &fileName) const;
    SaveResult saveDriftPdf(const QString &fileName) const;

signals:
    void openRequested(qint64 readingId);
    void referenceRequested(qint64 readingId);
    void storeFailed(const QString &message);
    // The user asked to save the drift; the window asks where.
    void saveDriftRequested(const QString &suffix);

private:
    QWidget *makeFilterRow();
    QWidget *makeTableRow();
    QWidget *makeDriftPane();
    bool fillInstruments();
    void applyFilter();
    void updateDrift();
    void updateButtons();
    std::optional<qint64> driftInstrument() const;
    void requestOpen(const QModelIndex &index);

    HistoryStore *store = nullptr;
    HistoryModel *historyModel = nullptr;
    const LimitProfile *profile = nullptr;
    InstrumentIdentity connected;
    QCheckBox *everyInstrument = nullptr;
    QComboBox *instrumentBox = nullptr;
    QCheckBox *sinceBox = nullptr;
    QDateEdit *sinceDate = nullptr;
    QCheckBox *untilBox = nullptr;
    QDateEdit *untilDate = nullptr;
    QTableView *table = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *referenceButton = nullptr;
    QLabel *statusLabel = nullptr;
    QComboBox *termBox = nullptr;
    QComboBox *statisticBox = nullptr;
    QSpinBox *bandBox = nullptr;
    DriftView *drift = nullptr;
};
