// SPDX-License-Identifier: GPL-3.0-or-later
// The window shell: its state after start-up, page navigation, the log and closing.

#include "gui/window/mainwindow.h"
#include "testsupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTextBrowser>

namespace {
// The tests compare style sheets as plain strings, so these must match the window's own character
// for character, spaces included.
const QString TabHighlight = QStringLiteral("background-color: #55ff00;");
const QString CaptionHighlight = QStringLiteral("color: #55ff00;font: bold 16px \"Roboto\";");
const QString GraphHighlight = QStringLiteral("color: #000000;background-color: #32D64C;");
// The two arrays run in parallel: the same index is the button and the caption of one tab. The
// spellings are the object names by which the widgets are looked up.
const char *const Tabs[] = { "pushButton_intro", "pushButton_ET", "pushButton_setup" };
const char *const Captions[] = { "label_tab_introo", "label_tab_ET", "label_tab_switch_setupp_2" };
} // namespace

// Drives a real MainWindow by clicking its buttons and calling its public methods, then reads the
// outcome from page indices, style sheets and the log's text. Widgets are found by object name, so
// renaming one in the window breaks these tests. Each test gets a window of its own from init(),
// so no page, highlight or log entry carries over.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = new MainWindow;
        window->show();
        // Child widgets count as visible only while their window is shown, so the isVisible()
        // checks depend on this.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The window must still exist here after a test has closed it. This holds as long as closing
    // only hides it, without WA_DeleteOnClose.
    void cleanup() { delete window; }

    void startUpState()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Quorvin Error Terms"));
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 0);
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget_ET")->currentIndex(), 1);
        QCOMPARE(child<QPushButton>(window, "pushButton_g1")->styleSheet(), GraphHighlight);
        QVERIFY(!child<QPushButton>(window, "pushButton_back")->isVisible());
        QVERIFY(!child<QGroupBox>(window, "groupBox_Command")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "pushButton_Error_Terms")->isEnabled());
        QVERIFY(!child<QProgressBar>(window, "progressBar")->isVisible());
        QVERIFY(child<QGroupBox>(window, "groupBox_Server")->isEnabled());
        QCOMPARE(highlightedTab(), QStringLiteral("pushButton_intro"));

        // The status bar shows the connection state, then the copyright notice.
        const auto labels = window->statusBar()->findChildren<QLabel *>();
        QStringList texts;
        for (const QLabel *label : labels)
            texts.append(label->text());
        // value(0) gives an empty string if the bar has no label, so the comparison fails instead
        // of reading past the end of the list.
        QCOMPARE(texts.value(0), QStringLiteral("DISCONNECTED"));
        QCOMPARE(child<QLabel>(window, "label_copyright")->parentWidget(), window->statusBar());
        QVERIFY(child<QLabel>(window, "label_copyright")->text().endsWith(" v21.1.1"));

        auto *port = child<QSpinBox>(window, "spinBox_Port");
        QCOMPARE(port->value(), 5025);
        QCOMPARE(port->minimum(), 1023);
        QCOMPARE(port->maximum(), 65535);
        QCOMPARE(child<QLineEdit>(window, "lineEdit_Ip")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(child<QComboBox>(window, "comboBox_ET")->count(), 0);
        QCOMPARE(child<QTableWidget>(window, "tableWidget_vna")->rowCount(), 0);
        QVERIFY(child<QTextBrowser>(window, "textBrowser_Log")->toPlainText().isEmpty());
    }

    void navigation_data()
    {
        // The clicks are made in order from the start-up page; page and tab describe the state
        // after the last one. An empty tab means that none is highlighted.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tab");

        QTest::newRow("settings icon opens settings")
            << QStringList { "pushButton_settings" } << 2 << "pushButton_setup";
        QTest::newRow("settings icon again returns")
            << QStringList { "pushButton_settings", "pushButton_settings" } << 0
            << "pushButton_intro";
        QTest::newRow("BACK on settings returns")
            << QStringList { "pushButton_settings", "pushButton_back" } << 0 << "pushButton_intro";
        QTest::newRow("info page highlights no tab")
            << QStringList { "pushButton_info" } << 3 << QString();
        // The path is page 1, 3, 2 and back to 1: the info page is not remembered as the place to
        // return to.
        QTest::newRow("info then settings keeps where the user came from")
            << QStringList { "pushButton_ET", "pushButton_info", "pushButton_settings",
                             "pushButton_settings" }
            << 1 << "pushButton_ET";
        QTest::newRow("BACK on info returns to graphs")
            << QStringList { "pushButton_ET", "pushButton_info", "pushButton_back" } << 1
            << "pushButton_ET";
        // BACK on the graphs leads to page 0, even though the user came there from the settings.
        QTest::newRow("BACK on graphs goes to introduction")
            << QStringList { "pushButton_settings", "pushButton_ET", "pushButton_back" } << 0
            << "pushButton_intro";
        QTest::newRow("setup tab toggles like the icon")
            << QStringList { "pushButton_ET", "pushButton_setup", "pushButton_setup" } << 1
            << "pushButton_ET";
        // Unlike the setup tab, this one does not toggle: pressing it again stays on page 1.
        QTest::newRow("tab pressed many times")
            << QStringList { "pushButton_ET", "pushButton_ET", "pushButton_ET" } << 1
            << "pushButton_ET";
    }

    void navigation()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, page);
        QFETCH(QString, tab);

        for (const QString &name : clicks)
            QTest::mouseClick(child<QPushButton>(window, qPrintable(name)), Qt::LeftButton);

        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), page);
        QCOMPARE(highlightedTab(), tab);
        // BACK is offered on the pages other than the introduction, which has nothing to go back
        // to.
        QCOMPARE(child<QPushButton>(window, "pushButton_back")->isVisible(), page != 0);
        // Highlights never pile up: at most one, once.
        for (const char *name : Tabs)
            QVERIFY(child<QPushButton>(window, name)->styleSheet().count(TabHighlight) <= 1);
    }

    void graphPageButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        QTest::newRow("Graphs (1)") << "pushButton_g1" << 0;
        QTest::newRow("Graphs (2)") << "pushButton_g2" << 1;
        QTest::newRow("Single Graph") << "pushButton_g3" << 2;
    }

    void graphPageButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, index);
        QTest::mouseClick(child<QPushButton>(window, "pushButton_ET"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(window, qPrintable(button)), Qt::LeftButton);

        QCOMPARE(child<QStackedWidget>(window, "stackedWidget_ET")->currentIndex(), index);
        for (const char *name : { "pushButton_g1", "pushButton_g2", "pushButton_g3" }) {
            const QString sheet = child<QPushButton>(window, name)->styleSheet();
            // The buttons not chosen must have an empty style sheet, which shows that the earlier
            // highlight was removed and not just painted over.
            QCOMPARE(sheet, QLatin1String(name) == button ? GraphHighlight : QString());
        }
    }

    void logEntries()
    {
        auto *log = child<QTextBrowser>(window, "textBrowser_Log");
        window->appendLog(QStringLiteral("<font color=\"Yellow\">*IDN?</font>"));
        // An empty entry gives a blank line without a timestamp, while the single space after it
        // gets a timestamp like other text.
        window->appendLog(QString());
        window->appendLog(QStringLiteral(" "));
        const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        // The hour runs from 01 to 12 and the milliseconds have three digits. Without the
        // multiline option, ^ matches only at the very start of the text.
        const QRegularExpression stamp(
            QStringLiteral("^(0[1-9]|1[0-2]):[0-5]\\d:[0-5]\\d\\.\\d{3} (AM|PM): "));
        QVERIFY2(stamp.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        // The font tags are gone from the plain text, so the entry was taken as HTML.
        QVERIFY(lines.at(0).endsWith(QLatin1String(": *IDN?")));
        QCOMPARE(lines.at(1), QString());
        QVERIFY(stamp.match(lines.at(2)).hasMatch());
        QVERIFY(log->toHtml().contains(QLatin1String("#ffff00"))); // the command in yellow

        QTest::mouseClick(child<QPushButton>(window, "pushButtonClear"), Qt::LeftButton);
        QVERIFY(log->toPlainText().isEmpty());
        window->appendLog(QStringLiteral("again"));
        // The stamp has to be the first thing in the log, so clearing leaves no blank line behind.
        QVERIFY(stamp.match(log->toPlainText()).hasMatch());
    }

    void pagesStayReadableAtTheMinimumSize()
    {
        // The smallest window fits a 1366 x 768 screen less a panel and the window's frame.
        const QSize minimum = window->minimumSize();
        QVERIFY2(minimum.width() <= 1366 && minimum.height() <= 700,
                 qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
        // No page is squeezed below what its own layout needs.
        const QSize needed = window->minimumSizeHint();
        // An explicit minimum size overrides the size hint of the layout, so Qt would let the
        // window shrink below it. Hence the comparison by hand.
        QVERIFY2(needed.width() <= minimum.width() && needed.height() <= minimum.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));

        window->resize(minimum);
        window->switchPage(2);
        // The window system may apply a new size later, so this waits for it. It also shows that
        // changing the page does not push the window larger again.
        QTRY_COMPARE(window->size(), minimum);
        // Gives a widget's rectangle in window coordinates. The widgets can have different
        // parents, whose own coordinates could not be compared.
        const auto area = [this](const char *name) {
            auto *widget = child<QWidget>(window, name);
            return QRect(widget->mapTo(window, QPoint()), widget->size());
        };
        QVERIFY(!area("pushButton_Error_Terms").intersects(area("groupBox_Server")));
        QVERIFY(!area("tableWidget_vna").intersects(area("groupBox_Command")));
        QVERIFY(window->rect().contains(area("groupBox_Server")));
        window->switchPage(0);
        // The central widget's geometry is in window coordinates too, and it leaves out the status
        // bar, so the button must not slip under that.
        QVERIFY(window->centralWidget()->geometry().contains(area("pushButton_Connect")));
    }

    void closeWhileUnconnected()
    {
        DebugCapture debug;
        QVERIFY(window->close());
        // The whole list is compared, so a DISCONNECTING message would fail the test when there is
        // no connection to end.
        QCOMPARE(DebugCapture::messages(), QStringList { "EXITING APPLICATION" });
    }

    void closeWhileConnecting()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        child<QSpinBox>(window, "spinBox_Port")->setValue(server.serverPort());
        // The attempt is under way until the event loop runs again.
        QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);
        {
            // The capture begins after the click, so that the list is about closing and not about
            // the start of the attempt.
            DebugCapture debug;
            QVERIFY(window->close());
            QCOMPARE(DebugCapture::messages(),
                     (QStringList { "DISCONNECTING", "EXITING APPLICATION" }));
        }
        // Gives the event loop time to deliver a connection that still succeeds after closing;
        // without the wait the check below could not notice it. The text searched for is also part
        // of DISCONNECTED, so neither word may appear.
        QTest::qWait(50);
        QVERIFY(
            !child<QTextBrowser>(window, "textBrowser_Log")->toPlainText().contains("CONNECTED"));
    }

private:
    // Returns the object name of the highlighted tab, or an empty string if there is none. Several
    // highlighted tabs give their names joined together, and a button that disagrees with its
    // caption gives a sentence; neither equals a name the tests expect, so both fail with a
    // telling value.
    QString highlightedTab() const
    {
        QString highlighted;
        for (int i = 0; i < 3; ++i) {
            // The button's sheet may hold more rules after the highlight, whereas the caption's
            // must match as a whole.
            const bool tab
                = child<QPushButton>(window, Tabs[i])->styleSheet().startsWith(TabHighlight);
            const bool caption
                = child<QLabel>(window, Captions[i])->styleSheet() == CaptionHighlight;
            if (tab != caption)
                return QStringLiteral("tab and caption disagree");
            if (tab)
                highlighted += QLatin1String(Tabs[i]);
        }
        return highlighted;
    }

    // Created by init() and deleted by cleanup(), so it is valid only within a test.
    MainWindow *window = nullptr;
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
