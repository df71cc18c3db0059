// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/checksetup.h"
#include "core/health/healthreport.h"
#include "core/health/severity.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The calibration check on the error-term page: the limit profile (remembered across runs),
// an optional reference file, and the summary table of the last reading. It reports what the
// user must see through `problem` and leaves the message box to the window.
class HealthPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HealthPanel(QWidget *parent = nullptr);

    // Loads the profile chosen in an earlier run; a profile that no longer loads is dropped
    // with a `problem`.
    void restoreProfile();

    // What the user chose to check readings against.
    const CheckSetup &setup() const { return choices; }

    void showReport(const HealthReport &report);
    void clearReport();

    // Chooses a profile or a reference file without a dialog: "none" (or "") for no limits,
    // "default" or "waveguide" for a shipped profile. False, with a `problem`, when the file
    // is refused.
    bool chooseProfile(const QString &choice);
    bool chooseReference(const QString &fileName);

signals:
    // The profile or the reference changed: the checks of the reading on screen are stale.
    void choicesChanged();
    void problem(const QString &text);

private:
    bool applyProfile(const QString &choice);
    void profileActivated(int index);
    void askForReference();
    void showProfileChoice(const QString &choice);
    void fitColumns();

    QComboBox *profileBox = nullptr;
    QLabel *referenceLabel = nullptr;
    QPushButton *clearReferenceButton = nullptr;
    QTableWidget *table = nullptr;
    QLabel *resultLabel = nullptr;

    CheckSetup choices;
};

namespace HealthColours {
// The colour of a severity's badge and cell; its word is always shown with it.
QColor of(Severity severity);
} // namespace HealthColours
