// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/history/historypage.h"

#include "core/terms/catalogue.h"
#include "gui/history/driftview.h"
#include "gui/history/historymodel.h"
#include "gui/pdf/pdfwriter.h"
#include "history/driftseries.h"
#include "history/historystore.h"
#include "history/readingpages.h"
#include "history/termsummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds the history page and keeps its listing and drift chart in step with its controls. Changes
// of instrument or dates go through applyFilter, which turns the controls into a ListFilter,
// restarts the model and redraws the drift; changes of term, statistic or band go to updateDrift
// alone. fillInstruments rebuilds the instrument list with signals blocked, so its callers must
// run applyFilter afterwards. Requests to open a reading or use it as reference leave as signals
// carrying its id, and store errors are both shown in the status label and emitted.
QPushButton *button(const QString &text, const char *name)
{
    auto *made = new QPushButton(text);
    made->setObjectName(QLatin1String(name));
    return made;
}

// Enter on a row opens it, as a double-click does.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, std::function<void()> opened)
        : QObject(parent), open(std::move(opened))
    {
    }

protected:
    // Returning true consumes the key, so the watched widget does not handle Enter as well; other
    // events take the default path.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                open();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> open;
};

} // namespace

HistoryPage::HistoryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyPage"));
    // Created before the panes, because makeTableRow hands it to the table.
    historyModel = new HistoryModel(this);
    auto *splitter = new QSplitter(Qt::Vertical);
    auto *listing = new QWidget;
    auto *listingLayout = new QVBoxLayout(listing);
    listingLayout->setContentsMargins(0, 0, 0, 0);
    listingLayout->addWidget(makeFilterRow());
    listingLayout->addWidget(makeTableRow(), 1);
    splitter->addWidget(listing);
    splitter->addWidget(makeDriftPane());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    connect(historyModel, &HistoryModel::storeFailed, this, [this](const QString &message) {
        statusLabel->setText(message);
        emit storeFailed(message);
    });
    // A reset clears the table's current row without currentRowChanged being emitted, so the
    // buttons are updated from modelReset. The connection is made after the table got its model,
    // so the table has already dropped its current row when updateButtons runs.
    connect(historyModel, &QAbstractItemModel::modelReset, this, &HistoryPage::updateButtons);
    updateButtons();
}

QWidget *HistoryPage::makeFilterRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    everyInstrument = new QCheckBox(tr("Every instrument"));
    everyInstrument->setObjectName(QStringLiteral("historyEveryInstrument"));
    instrumentBox = new QComboBox;
    instrumentBox->setObjectName(QStringLiteral("historyInstrument"));
    instrumentBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sinceBox = new QCheckBox(tr("From"));
    sinceBox->setObjectName(QStringLiteral("historySince"));
    // The dates start as the past month, but they limit nothing until their check boxes are
    // ticked.
    sinceDate = new QDateEdit(QDate::currentDate().addMonths(-1));
    sinceDate->setObjectName(QStringLiteral("historySinceDate"));
    untilBox = new QCheckBox(tr("To"));
    untilBox->setObjectName(QStringLiteral("historyUntil"));
    untilDate = new QDateEdit(QDate::currentDate());
    untilDate->setObjectName(QStringLiteral("historyUntilDate"));
    for (QDateEdit *date : { sinceDate, untilDate }) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        connect(date, &QDateEdit::dateChanged, this, &HistoryPage::applyFilter);
    }
    for (QCheckBox *box : { everyInstrument, sinceBox, untilBox })
        connect(box, &QCheckBox::toggled, this, &HistoryPage::applyFilter);
    // The box is still empty here; fillInstruments blocks its signals while filling it, so this
    // fires for later changes of the selection only.
    connect(instrumentBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &HistoryPage::applyFilter);
    auto *refreshButton = button(tr("Refresh"), "historyRefresh");
    connect(refreshButton, &QPushButton::clicked, this, &HistoryPage::refresh);
    for (QWidget *widget : std::initializer_list<QWidget *> {
             everyInstrument, instrumentBox, sinceBox, sinceDate, untilBox, untilDate })
        layout->addWidget(widget);
    layout->addStretch(1);
    layout->addWidget(refreshButton);
    return row;
}

QWidget *HistoryPage::makeTableRow()
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    table = new QTableView;
    table->setObjectName(QStringLiteral("historyTable"));
    table->setModel(historyModel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setColumnWidth(HistoryModel::Time, 160);
    table->setColumnWidth(HistoryModel::Instrument, 220);
    table->setColumnWidth(HistoryModel::Calibration, 160);
    table->setColumnWidth(HistoryModel::Points, 70);
    table->setColumnWidth(HistoryModel::Verdict, 80);
    connect(table, &QTableView::doubleClicked, this, &HistoryPage::requestOpen);
    table->installEventFilter(
        new EnterFilter(this, [this] { requestOpen(table->currentIndex()); }));
    // Setting a model gives the table a new selection model, so this must be connected after
    // setModel. The drift follows the current row only while every instrument is listed; otherwise
    // the instrument box decides it and a new row changes nothing.
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateButtons();
        if (everyInstrument->isChecked())
            updateDrift();
    });

    auto *buttons = new QHBoxLayout;
    openButton = button(tr("Open"), "historyOpen");
    referenceButton = button(tr("Use as reference"), "historyUseReference");
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("historyStatus"));
    statusLabel->setWordWrap(true);
    connect(openButton, &QPushButton::clicked, this,
            [this] { requestOpen(table->currentIndex()); });
    connect(referenceButton, &QPushButton::clicked, this, [this] {
        // An id of 0 stands for no current row, and then nothing is emitted.
        if (const qint64 id = currentReadingId())
            emit referenceRequested(id);
    });
    buttons->addWidget(openButton);
    buttons->addWidget(referenceButton);
    buttons->addWidget(statusLabel, 1);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    return pane;
}

QWidget *HistoryPage::makeDriftPane()
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *controls = new QHBoxLayout;
    termBox = new QComboBox;
    termBox->setObjectName(QStringLiteral("driftTerm"));
    // updateDrift passes the item's text on as the term, so what is shown here is also the lookup
    // key.
    for (const auto &entry : errorTermCatalogue())
        termBox->addItem(entry.second);
    statisticBox = new QComboBox;
    statisticBox->setObjectName(QStringLiteral("driftStatistic"));
    // The statistic travels as an int in the item data and is cast back in updateDrift, so the
    // order of the items does not matter.
    for (const DriftStatistic statistic : DriftSeries::statistics())
        statisticBox->addItem(DriftSeries::name(statistic), int(statistic));
    bandBox = new QSpinBox;
    bandBox->setObjectName(QStringLiteral("driftBand"));
    bandBox->setRange(1, TermSummaries::BandCount);
    bandBox->setPrefix(tr("Band "));
    // Connected only after the boxes are filled: the first item added changes the current index,
    // and updateDrift would then run before the drift view exists.
    connect(termBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &HistoryPage::updateDrift);
    connect(statisticBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &HistoryPage::updateDrift);
    connect(bandBox, qOverload<int>(&QSpinBox::valueChanged), this, &HistoryPage::updateDrift);
    auto *csvButton = button(tr("Save drift CSV"), "driftSaveCsv");
    auto *pdfButton = button(tr("Save drift PDF"), "driftSavePdf");
    connect(csvButton, &QPushButton::clicked, this, [this] { emit saveDriftRequested(QStringLiteral("csv")); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { emit saveDriftRequested(QStringLiteral("pdf")); });
    controls->addWidget(new QLabel(tr("Drift of")));
    for (QWidget *widget : std::initializer_list<QWidget *> { termBox, statisticBox, bandBox })
        controls->addWidget(widget);
    controls->addStretch(1);
    controls->addWidget(csvButton);
    controls->addWidget(pdfButton);
    drift = new DriftView;
    drift->setMinimumHeight(180);
    connect(drift, &DriftView::readingClicked, this, &HistoryPage::openRequested);
    layout->addLayout(controls);
    layout->addWidget(drift, 1);
    return pane;
}

// The label is set before refresh, so an error met while reading the new store replaces it instead
// of being wiped out.
void HistoryPage::setStore(HistoryStore *newStore)
{
    store = newStore;
    statusLabel->setText(store ? QString() : tr("No history store is open."));
    refresh();
}

void HistoryPage::setConnectedInstrument(const InstrumentIdentity &identity)
{
    connected = identity;
    const bool held = fillInstruments();
    {
        // A newly connected instrument that the store knows is what the listing shows first.
        const QSignalBlocker blocker(everyInstrument);
        // This overrides what fillInstruments chose: an instrument that the store does not hold
        // lists every instrument, even when the earlier choice is still in the box. The signal is
        // blocked so that applyFilter runs once, below.
        everyInstrument->setChecked(!held);
    }
    applyFilter();
}

// The pointer is kept and read at each redraw of the drift, so the profile must live until another
// one, or nullptr, is set.
void HistoryPage::setProfile(const LimitProfile *newProfile)
{
    profile = newProfile;
    updateDrift();
}

void HistoryPage::refresh()
{
    fillInstruments();
    applyFilter();
}

// The connected instrument is chosen when the store holds it, else the one chosen before; with
// neither, every instrument is listed. True when the store holds the connected instrument.
bool HistoryPage::fillInstruments()
{
    const QSignalBlocker blocker(instrumentBox);
    const QSignalBlocker everyBlocker(everyInstrument);
    // Taken before the box is cleared. The id is remembered rather than the index, since the
    // instruments may come back in other positions.
    const QVariant previous = instrumentBox->currentData();
    instrumentBox->clear();
    StoreError error;
    const QVector<StoredInstrument> found
        = store ? ReadingPages::instruments(store->database(), &error) : QVector<StoredInstrument>();
    if (error) {
        statusLabel->setText(error.message);
        emit storeFailed(error.message);
    }
    int connectedIndex = -1;
    for (const StoredInstrument &instrument : found) {
        // All three fields must match. The count before adding is the index the item is about to
        // get: with two items in the box, a match here is index 2.
        if (instrument.maker == connected.maker && instrument.model == connected.model
            && instrument.serial == connected.serial)
            connectedIndex = instrumentBox->count();
        instrumentBox->addItem(ReadingPages::instrumentText(instrument), instrument.id);
    }
    const int previousIndex = instrumentBox->findData(previous);
    // With the connected instrument at 2 and the earlier choice at 0, 2 is chosen. With neither
    // found, the first item is selected, but the check box below keeps it from filtering the list.
    instrumentBox->setCurrentIndex(connectedIndex >= 0 ? connectedIndex : std::max(0, previousIndex));
    if (connectedIndex < 0 && previousIndex < 0)
        everyInstrument->setChecked(true);
    return connectedIndex >= 0;
}

void HistoryPage::applyFilter()
{
    instrumentBox->setEnabled(!everyInstrument->isChecked());
    sinceDate->setEnabled(sinceBox->isChecked());
    untilDate->setEnabled(untilBox->isChecked());
    ListFilter filter;
    // An empty box has index -1, and then no instrument limit is set.
    if (!everyInstrument->isChecked() && instrumentBox->currentIndex() >= 0)
        filter.instrumentId = instrumentBox->currentData().toLongLong();
    // Dates are the user's local days, from the start of the first to the end of the last.
    if (sinceBox->isChecked())
        filter.since = QDateTime(sinceDate->date(), QTime(0, 0));
    if (untilBox->isChecked())
        filter.until = QDateTime(untilDate->date(), QTime(23, 59, 59, 999));
    // The model is reset before the drift is redrawn, because driftInstrument may read the model's
    // rows.
    historyModel->show(store, filter);
    updateDrift();
}

// Picks the instrument whose drift is drawn: the one in the box, else that of the current row,
// else that of the newest reading listed. The result is empty when no rows are listed either, and
// the drift then has no points.
std::optional<qint64> HistoryPage::driftInstrument() const
{
    if (!everyInstrument->isChecked() && instrumentBox->currentIndex() >= 0)
        return instrumentBox->currentData().toLongLong();
    const QModelIndex current = table->currentIndex();
    if (current.isValid())
        return historyModel->readingAt(current.row()).row.instrument.id;
    if (historyModel->rowCount() > 0)
        return historyModel->readingAt(0).row.instrument.id;
    return std::nullopt;
}

void HistoryPage::updateDrift()
{
    const auto statistic = DriftStatistic(statisticBox->currentData().toInt());
    // The band matters to this one statistic only, so the box is greyed out for the others.
    bandBox->setEnabled(statistic == DriftStatistic::MeanDbInBand);
    const auto instrument = store ? driftInstrument() : std::nullopt;
    const QString term = termBox->currentText();
    QVector<DriftPoint> points;
    StoreError error;
    // The box counts bands from 1 and the series from 0, so "Band 1" is passed as 0.
    if (instrument)
        points = DriftSeries::series(*store, *instrument, term, statistic, bandBox->value() - 1, &error);
    if (error) {
        statusLabel->setText(error.message);
        emit storeFailed(error.message);
    }
    QString title = QStringLiteral("%1 \u2014 %2").arg(term, statisticBox->currentText());
    if (statistic == DriftStatistic::MeanDbInBand)
        title += QStringLiteral(" %1").arg(bandBox->value());
    // Called even without an instrument, so that points drawn earlier are replaced by an empty
    // series.
    drift->setSeries(points, title, DriftSeries::limit(statistic, profile, term));
}

void HistoryPage::updateButtons()
{
    const bool chosen = table->currentIndex().isValid();
    openButton->setEnabled(chosen);
    referenceButton->setEnabled(chosen);
}

qint64 HistoryPage::currentReadingId() const
{
    const QModelIndex current = table->currentIndex();
    return current.isValid() ? historyModel->readingAt(current.row()).row.id : 0;
}

// The index is invalid when Enter is pressed with no current row; nothing is opened then.
void HistoryPage::requestOpen(const QModelIndex &index)
{
    if (index.isValid())
        emit openRequested(historyModel->readingAt(index.row()).row.id);
}

// Writes the points that the drift view holds, without reading the store again. QSaveFile writes
// to a temporary file and replaces the target only on commit, so a failed save leaves an existing
// file as it was. It also remembers a failed write and refuses to commit after it, which is why
// the result of write is not checked here.
SaveResult HistoryPage::saveDriftCsv(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return SaveResult::notOpened(file);
    file.write(DriftSeries::csv(drift->points()));
    return SaveResult::commit(file);
}

// Passes the drift view itself to the writer, so the PDF is made from the view and not from a new
// query.
SaveResult HistoryPage::saveDriftPdf(const QString &fileName) const
{
    return PdfWriter::save(fileName, { drift });
}
