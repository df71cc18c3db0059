// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/health/healthpanel.h"

#include "core/settings/settings.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Read by restoreProfile() and written only by chooseProfile().
const QString ProfileKey = QStringLiteral("health/profile");
// This size and CellPixels go into the table's style sheet and into fitColumns(), so that the
// columns are measured at the size they are drawn.
constexpr int HeadingPixels = 15;
constexpr int CellPixels = 16;
constexpr int ColumnPadding = 28;

// The values are the combo box's indexes and must follow the order in which the constructor adds
// its entries. Index FileProfile + 1 is the extra entry for a profile file in use.
enum ProfileEntry { NoProfile, DefaultProfile, WaveguideProfile, FileProfile };

} // namespace

// NotChecked leaves the switch and takes the grey at the end, as would a value outside the
// enumeration.
QColor HealthColours::of(Severity severity)
{
    switch (severity) {
    case Severity::Pass:
        return QColor(0x32, 0xD6, 0x4C);
    case Severity::Warn:
        return QColor(0xF5, 0xB8, 0x00);
    case Severity::Fail:
        return QColor(0xE8, 0x3A, 0x3A);
    case Severity::Omitted:
        return QColor(0x7F, 0xB2, 0xE5);
    case Severity::NotChecked:
        break;
    }
    return QColor(0x8A, 0x8A, 0x96);
}

// Builds the widgets with no report and no limits shown. It reads no settings: the remembered
// profile comes in only when restoreProfile() is called, which lets the owner connect to `problem`
// first.
HealthPanel::HealthPanel(QWidget *parent)
    : QWidget(parent)
{
    profileBox = new QComboBox;
    profileBox->setObjectName(QStringLiteral("comboBox_profile"));
    profileBox->addItem(tr("No limits"));
    profileBox->addItem(tr("Default profile"));
    profileBox->addItem(tr("Waveguide extender profile"));
    profileBox->addItem(tr("Profile file..."));
    profileBox->setAccessibleName(tr("Limit profile"));
    // The activated signal comes from the user's picks only, so showProfileChoice() can set the
    // index without starting another choice. It also comes when the current entry is picked again,
    // so "Profile file..." can open its dialog each time.
    connect(profileBox, QOverload<int>::of(&QComboBox::activated), this,
            &HealthPanel::profileActivated);

    referenceLabel = new QLabel(tr("none"));
    referenceLabel->setObjectName(QStringLiteral("label_reference"));
    auto *referenceButton = new QPushButton(tr("Choose Reference..."));
    referenceButton->setObjectName(QStringLiteral("pushButton_reference"));
    referenceButton->setToolTip(
        tr("Choose an error-terms CSV file saved earlier, to see what changed since"));
    connect(referenceButton, &QPushButton::clicked, this, &HealthPanel::askForReference);
    clearReferenceButton = new QPushButton(tr("No Reference"));
    clearReferenceButton->setObjectName(QStringLiteral("pushButton_clearReference"));
    clearReferenceButton->setToolTip(tr("Compare with no reference"));
    clearReferenceButton->setEnabled(false);
    // An empty name takes the same path as a chosen file, so the label, the button and
    // choicesChanged() are handled in one place.
    connect(clearReferenceButton, &QPushButton::clicked, this,
            [this] { chooseReference(QString()); });

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(tr("Limits:")));
    choices->addWidget(profileBox, 1);
    choices->addSpacing(24);
    choices->addWidget(new QLabel(tr("Reference:")));
    choices->addWidget(referenceLabel, 1);
    choices->addWidget(referenceButton);
    choices->addWidget(clearReferenceButton);

    // Column count and headings come from the same list, so they cannot disagree.
    table = new QTableWidget(0, Health::summaryHeader().size());
    table->setObjectName(QStringLiteral("tableWidget_health"));
    table->setAccessibleName(tr("Calibration check"));
    table->setHorizontalHeaderLabels(Health::summaryHeader());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Smaller than the information table's headings, so that eight columns fit.
    table->setStyleSheet(QStringLiteral("QHeaderView::section { font: bold %1px \"Roboto\"; }"
                                        "QTableView { font: %2px \"Roboto\"; }")
                             .arg(HeadingPixels)
                             .arg(CellPixels));

    resultLabel = new QLabel;
    resultLabel->setObjectName(QStringLiteral("label_healthResult"));
    resultLabel->setWordWrap(true);
    resultLabel->setStyleSheet(QStringLiteral("font: 16px \"Roboto\";"));
    profileBox->setStyleSheet(QStringLiteral("min-height: 32px; font: 16px \"Roboto\";"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(table, 1);
    layout->addWidget(resultLabel);
    showProfileChoice(QString());
}

// A first start has no remembered choice and takes the shipped default profile: a window that
// checks nothing would otherwise look like one that found nothing wrong.
void HealthPanel::restoreProfile()
{
    // An invalid value means that nothing is stored under the key. A stored "none" is valid, so a
    // user who turned the limits off keeps them off.
    const QVariant remembered = Settings().value(ProfileKey);
    const QString choice
        = remembered.isValid() ? remembered.toString() : LimitProfiles::DefaultName;
    // Starting writes no settings: only a choice the user makes is remembered.
    if (!applyProfile(choice))
        applyProfile(LimitProfiles::DefaultName);
}

// Saves the choice only once it has been accepted, so a refused file never replaces the remembered
// one. What is stored is the choice as `choices` holds it, not the argument.
bool HealthPanel::chooseProfile(const QString &choice)
{
    if (!applyProfile(choice))
        return false;
    Settings().setValue(ProfileKey, choices.profileChoice);
    return true;
}

// The common path of restoring and choosing. It leaves the settings alone, so restoreProfile() can
// fall back to the default without overwriting what the user chose.
bool HealthPanel::applyProfile(const QString &choice)
{
    QString error;
    if (!choices.chooseProfile(choice, &error)) {
        emit problem(
            tr("The limit profile was refused, so the limits stay as they were.\n%1").arg(error));
        // After a pick the box already shows the refused entry, so it is set back to the choice
        // still in force.
        showProfileChoice(choices.profileChoice);
        return false;
    }
    // The box is brought up to date before the signal goes out, so a receiver finds the panel and
    // setup() in agreement.
    showProfileChoice(choices.profileChoice);
    emit choicesChanged();
    return true;
}

// Sets the box and its tooltip for a choice. The tooltip's comment is read from `choices.profile`,
// not from the argument, so a new choice has to be in `choices` before this is called.
void HealthPanel::showProfileChoice(const QString &choice)
{
    // The entry after "Profile file...", when there is one, is the profile file in use.
    while (profileBox->count() > FileProfile + 1)
        profileBox->removeItem(FileProfile + 1);
    if (choice.isEmpty() || choice == LimitProfiles::NoneName)
        profileBox->setCurrentIndex(NoProfile);
    else if (choice == LimitProfiles::DefaultName)
        profileBox->setCurrentIndex(DefaultProfile);
    else if (choice == LimitProfiles::WaveguideName)
        profileBox->setCurrentIndex(WaveguideProfile);
    else {
        // A choice that is none of the known names is taken as a file path. The box shows the bare
        // file name and keeps the full path as the entry's data.
        profileBox->addItem(QFileInfo(choice).fileName(), choice);
        profileBox->setCurrentIndex(FileProfile + 1);
    }
    const QString purpose = tr("The limits each reading is checked against; remembered");
    const std::optional<LimitProfile> &limits = choices.profile;
    profileBox->setToolTip(limits && !limits->comment.isEmpty()
                               ? purpose + QStringLiteral("\n\n") + limits->comment
                               : purpose);
}

// Turns the picked entry into a choice. The extra entry for the file in use has no branch here, so
// picking it again changes nothing and does not reload the file.
void HealthPanel::profileActivated(int index)
{
    if (index == NoProfile)
        chooseProfile(LimitProfiles::NoneName);
    else if (index == DefaultProfile)
        chooseProfile(LimitProfiles::DefaultName);
    else if (index == WaveguideProfile)
        chooseProfile(LimitProfiles::WaveguideName);
    else if (index == FileProfile) {
        const QString fileName = QFileDialog::getOpenFileName(
            this, tr("Limit Profile"), QString(), tr("Limit profiles (*.json);;All files (*)"));
        // Cancelling leaves the box standing on "Profile file...", so it goes back to the entry in
        // force.
        if (fileName.isEmpty())
            showProfileChoice(choices.profileChoice);
        else
            chooseProfile(fileName);
    }
}

void HealthPanel::askForReference()
{
    const QString fileName
        = QFileDialog::getOpenFileName(this, tr("Reference Error Terms"), QString(),
                                       tr("Error-terms CSV files (*.csv);;All files (*)"));
    // A cancelled dialog gives an empty name, which chooseReference() would take as the wish for
    // no reference.
    if (!fileName.isEmpty())
        chooseReference(fileName);
}

bool HealthPanel::chooseReference(const QString &fileName)
{
    QString error;
    // On refusal the label and button are left untouched, since they still describe the reference
    // in force. Unlike the profile, the reference is not written to the settings.
    if (!choices.chooseReference(fileName, &error)) {
        emit problem(tr("The reference was refused, so it stays as it was.\n%1").arg(error));
        return false;
    }
    const QString &chosen = choices.referenceName;
    // The label has room for the file name only; the tooltip carries the full name.
    referenceLabel->setText(chosen.isEmpty() ? tr("none") : QFileInfo(chosen).fileName());
    referenceLabel->setToolTip(chosen);
    clearReferenceButton->setEnabled(choices.reference.has_value());
    emit choicesChanged();
    return true;
}

// Replaces the whole table: the row count follows the report, and each cell gets a new item.
void HealthPanel::showReport(const HealthReport &report)
{
    table->setRowCount(report.terms.size());
    for (int row = 0; row < report.terms.size(); ++row) {
        const TermReport &term = report.terms.at(row);
        const QStringList cells = Health::summaryCells(term);
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Column 1 carries the severity colour. Its text is set to black so that it does not
            // change with the palette on that fixed background.
            if (column == 1) {
                item->setBackground(HealthColours::of(HealthPolicy::severity(term)));
                item->setForeground(Qt::black);
                item->setTextAlignment(Qt::AlignCenter);
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // reports do not pile up items.
            table->setItem(row, column, item);
        }
    }
    // Has to follow the filling, because the widths are taken from the item texts.
    fitColumns();
    resultLabel->setText(Health::summaryFooter(report).trimmed());
}

// The style sheet's fonts are not in the views' own size hints; the columns are measured
// with them here.
void HealthPanel::fitColumns()
{
    QFont heading(QStringLiteral("Roboto"));
    heading.setPixelSize(HeadingPixels);
    heading.setBold(true);
    QFont cell(QStringLiteral("Roboto"));
    cell.setPixelSize(CellPixels);
    // All cells are measured in bold although only column 1 is drawn so; one set of metrics then
    // serves every column.
    cell.setBold(true);
    const QFontMetrics headingMetrics(heading);
    const QFontMetrics cellMetrics(cell);
    for (int column = 0; column < table->columnCount(); ++column) {
        // The widest text of the column, heading included, decides. A heading of 60 pixels over
        // cells of 85 and 70 gives 85 + 28 = 113. The last column still stretches to fill what is
        // left.
        int width = headingMetrics.horizontalAdvance(table->horizontalHeaderItem(column)->text());
        for (int row = 0; row < table->rowCount(); ++row) {
            // A cell that was never filled has no item and adds nothing to the width.
            if (const QTableWidgetItem *item = table->item(row, column))
                width = std::max(width, cellMetrics.horizontalAdvance(item->text()));
        }
        table->setColumnWidth(column, width + ColumnPadding);
    }
}

void HealthPanel::clearReport()
{
    // Removing the rows deletes their items; the headings and column widths stay.
    table->setRowCount(0);
    resultLabel->clear();
}
