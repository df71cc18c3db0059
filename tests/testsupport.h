// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers the window tests share: they answer the window's modal dialogs the way a user
// would, and record what the program writes to its debug output.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

// Contrast ratio of two colours as readability guidelines define it: 1 for equal colours, 21
// for black on white; body text wants at least 4.5.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

// Set on a dialog by the helper that answers it.
inline constexpr char AnsweredByTest[] = "answeredByTest";

// A modal dialog that no test answers would wait for a click until the run is killed by its
// time-out. The guard closes it at once and fails the test that opened it, naming the dialog.
// It is installed before any test starts, so the answering helpers, installed later, see each
// dialog first.
class UnansweredDialogGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || event->type() != QEvent::Show || !dialog->isModal()
            || dialog->property(AnsweredByTest).toBool())
            return false;
        const auto *box = qobject_cast<QMessageBox *>(dialog);
        const QString what = QStringLiteral("%1 \"%2\" opened with no test to answer it")
                                 .arg(QLatin1String(dialog->metaObject()->className()),
                                      box ? box->text() : dialog->windowTitle());
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};
inline void installUnansweredDialogGuard()
{
    qApp->installEventFilter(new UnansweredDialogGuard(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(installUnansweredDialogGuard)

// Closes every message box as soon as it opens, with OK, and keeps its title and text.
class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher() { qApp->installEventFilter(this); }
    ~MessageBoxCatcher() override { qApp->removeEventFilter(this); }

    QStringList texts;
    QStringList titles;
    QList<Qt::TextFormat> formats;
    QList<QWidget *> parents;
    // Called as each box shows, to note what the window looks like behind it.
    std::function<void()> whenShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            box->setProperty(AnsweredByTest, true);
            texts.append(box->text());
            titles.append(box->windowTitle());
            formats.append(box->textFormat());
            parents.append(box->parentWidget());
            if (whenShown)
                whenShown();
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
        return false;
    }
};

// Answers the next file dialogs with `fileName`, or cancels them when it is empty, and notes
// what each dialog offered when it opened.
class FileDialogAnswer : public QObject
{
public:
    explicit FileDialogAnswer(const QString &fileName)
        : fileName(fileName)
    {
        qApp->installEventFilter(this);
    }
    ~FileDialogAnswer() override { qApp->removeEventFilter(this); }

    int asked = 0;
    QStringList folders;
    QStringList proposedNames;
    // The weakest contrast of a label's text against the dialog's background.
    QList<double> labelContrasts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            dialog->setProperty(AnsweredByTest, true);
            ++asked;
            folders.append(dialog->directory().absolutePath());
            proposedNames.append(QFileInfo(dialog->selectedFiles().value(0)).fileName());
            double weakest = 21;
            const QColor background = dialog->palette().color(dialog->backgroundRole());
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    weakest = std::min(
                        weakest,
                        contrastRatio(label->palette().color(label->foregroundRole()), background));
            }
            labelContrasts.append(weakest);
            const QString name = fileName;
            QMetaObject::invokeMethod(
                dialog,
                [dialog, name] {
                    if (name.isEmpty()) {
                        dialog->reject();
                        return;
                    }
                    dialog->selectFile(name);
                    // accept() is protected in QFileDialog, but still a slot.
                    QMetaObject::invokeMethod(dialog, "accept");
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString fileName;
};

// Records the messages written to Qt's debug output while it lives.
class DebugCapture
{
public:
    DebugCapture()
    {
        messages().clear();
        previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(previous); }

    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        messages().append(message);
    }

    QtMessageHandler previous;
};

// A widget of the window by its object name; fails the test when there is none.
template<typename T> T *child(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("No %s named %s", T::staticMetaObject.className(), name);
    return found;
}
