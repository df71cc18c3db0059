#pragma once

// Helpers the window tests share: they answer the window's modal dialogs the way a user
// would, and record what the program writes to its debug output.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QTest>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            texts.append(box->text());
            titles.append(box->windowTitle());
            formats.append(box->textFormat());
            parents.append(box->parentWidget());
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
        return false;
    }
};

// Answers the next file dialogs with `fileName`, or cancels them when it is empty.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++asked;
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
