// SPDX-License-Identifier: GPL-3.0-or-later
// The window for a screen reader and the keyboard: names and descriptions of its controls,
// the tab order of each page, the shortcuts of the main actions, the About box.

#include "gui/charts/chartview.h"
#include "simulatedwindow.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>

#include <memory>

namespace {

// What a screen reader hears for a widget, as Qt's accessibility bridge hands it over.
QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    // A widget without an accessible interface gives an empty text, so everyControlHasAName
    // reports it as unnamed instead of dereferencing null. Trimming makes a text of blanks count
    // as empty too. Qt owns the interface, so it is not deleted here.
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(kind).trimmed() : QString();
}

// Widgets that take focus from the keyboard. A widget that passes its focus on (the line
// edit inside a spin box) is named through the widget it belongs to.
bool takesFocus(const QWidget *widget)
{
    // The list of a combo box opens in a window of its own and speaks for the combo box.
    if (widget->isWindow() || !widget->window()->inherits("QMainWindow"))
        return false;
    const QWidget *parent = widget->parentWidget();
    if (parent && parent->focusProxy() == widget)
        return false;
    // The focus policy is a set of bits: StrongFocus and WheelFocus contain the TabFocus bit and
    // pass, ClickFocus does not. A widget with a focus proxy hands the focus over, so it is no
    // stop of its own. Visibility is not looked at, which lets the name test reach controls on
    // hidden pages; tabChain checks it separately.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Identifies a widget in a failure message by class and object name, for example QPushButton
// "pushButton_info", since the widgets reported have no accessible name to go by.
QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), widget->objectName());
}

} // namespace

// Each test function, and each row of a data-driven one, runs against its own window and
// simulator, so pages opened, connections made and terms read never carry over. Tests that need
// charts call connectToSimulator() and then readTerms(), in that order, and tab orders are read
// through tabChain().
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        session = std::make_unique<SimulatedWindow>();
        QVERIFY(session->open());
        // Borrowed from the session: the pointer is good until cleanup() resets the session, and
        // the next init() sets it anew.
        window = &session->window;
        // Shortcuts and keyboard focus work only in the active window, so the tests that send keys
        // or wait for hasFocus() depend on this step and on the wait after it.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void cleanup()
    {
        // Has to come before the reset, because it reads the list of received commands from the
        // simulator that the session owns.
        session->reportFailure();
        session.reset();
    }

    // After a reading every page has all its controls, the charts included.
    void everyControlHasAName()
    {
        // The button that readTerms() clicks is enabled only once the connection stands, and a
        // click on a disabled button does nothing.
        QVERIFY(session->connectToSimulator());
        readTerms();

        // Collected over the whole window before anything fails, so that one run names all the
        // controls that lack a name.
        QStringList unnamed;
        // Keeps the test from passing on nothing: were the search or takesFocus() to let too few
        // widgets through, an empty list of unnamed ones would prove little. The lower bound is
        // the sum 6 + 3 + 6 + 12 + 8 = 35.
        int checked = 0;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!takesFocus(widget))
                continue;
            ++checked;
            if (accessibleText(widget, QAccessible::Name).isEmpty())
                unnamed.append(describe(widget));
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        // Six buttons at the top, three on the introduction and information pages, six on the
        // graph page with twelve charts, eight on the settings page.
        QVERIFY2(checked >= 35, qPrintable(QString::number(checked)));
    }

    void namesAndDescriptions_data()
    {
        // QFETCH looks a column up by this name and needs the same type, while the rows below fill
        // the columns in the order they are added.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");

        QTest::newRow("information") << "pushButton_info"
                                     << "Information"
                                     << "Show or leave the page that explains calibration and "
                                        "error terms (F1)";
        QTest::newRow("settings") << "pushButton_settings"
                                  << "Settings"
                                  << "Show or leave the instrument information, the command "
                                     "console and the server settings (Ctrl+,)";
        QTest::newRow("introduction step") << "pushButton_intro"
                                           << "Introduction page"
                                           << "Show the introduction (Alt+1)";
        QTest::newRow("setup step") << "pushButton_setup"
                                    << "Setup page"
                                    << "Show the instrument information, the command console "
                                       "and the server settings (Alt+2)";
        QTest::newRow("error-term step") << "pushButton_ET"
                                         << "Error terms page"
                                         << "Show the charts of the error terms (Alt+3)";
        QTest::newRow("back") << "pushButton_back"
                              << "Back"
                              << "Return to the page shown before (Esc)";
        QTest::newRow("IP address") << "lineEdit_Ip"
                                    << "IP address"
                                    << "Host name or IP address of the analyzer's SCPI server";
        QTest::newRow("port") << "spinBox_Port"
                              << "Port"
                              << "TCP port of the analyzer's SCPI server";
        QTest::newRow("connect") << "pushButton_Connect"
                                 << "Connect"
                                 << "Connect to the analyzer's SCPI server, or disconnect from "
                                    "it (Ctrl+Shift+C)";
        QTest::newRow("information table")
            << "tableWidget_vna"
            << "Instrument information"
            << "The instrument's identity and sweep settings; the start and stop frequency, the "
               "number of points and the IF bandwidth can be edited";
        QTest::newRow("error terms") << "pushButton_Error_Terms"
                                     << "Error Terms"
                                     << "Read the error terms of the active calibration (Ctrl+R)";
    }
    void namesAndDescriptions()
    {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        QFETCH(QString, description);
        // Looked up as a plain QWidget because the rows name buttons, a line edit, a spin box and
        // a table. A name that no widget has ends the whole run in child(), not just this row.
        auto *control = child<QWidget>(window, qPrintable(widget));
        QCOMPARE(accessibleText(control, QAccessible::Name), name);
        QCOMPARE(accessibleText(control, QAccessible::Description), description);
        // The tool tip has to equal the description word for word, shortcut included, so a change
        // to one text must be made to the other and to the row above.
        QCOMPARE(control->toolTip(), description);
    }

    // The labels of the two server fields lead the keyboard to them.
    void serverLabelsAreBuddies()
    {
        // buddy() returns a QWidget pointer; fetching the field as QWidget gives QCOMPARE the same
        // type on both sides.
        QCOMPARE(child<QLabel>(window, "label_Ip")->buddy(), child<QWidget>(window, "lineEdit_Ip"));
        QCOMPARE(child<QLabel>(window, "label_Port")->buddy(),
                 child<QWidget>(window, "spinBox_Port"));
    }

    void chartsSayWhatTheyShow()
    {
        QVERIFY(session->connectToSimulator());
        readTerms();
        const auto views = child<QWidget>(window, "page_first6")->findChildren<ChartView *>();
        // Without this check, a page with no charts would skip the loop and pass.
        QVERIFY(!views.isEmpty());
        for (ChartView *view : views) {
            // The expected name is built from the chart's own title, so the test does not depend
            // on which term a chart shows.
            const QString title = view->chart()->title();
            QCOMPARE(accessibleText(view, QAccessible::Name), QStringLiteral("Chart of ") + title);
            const QString description = accessibleText(view, QAccessible::Description);
            // The simulator sweeps 201 points from 100 MHz to 8.5 GHz.
            QVERIFY2(description.startsWith("Magnitude in dB against frequency: 201 points from "
                                            "100 to 8500 MHz, values from "),
                     qPrintable(description));
        }
    }

    void tabOrderFollowsReading_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("order");

        // The buttons that come first on every page, preceded only by the back button where a row
        // expects one.
        const QStringList top { "pushButton_info", "pushButton_settings", "pushButton_intro",
                                "pushButton_setup", "pushButton_ET" };
        // No clicks: the window starts on the introduction. The + binds tighter than <<, so the
        // two lists are joined before the row receives them. No connection is made in these rows,
        // so controls that need one are missing from the expected orders.
        QTest::newRow("introduction")
            << QStringList() << top + QStringList { "textEdit", "pushButton_Connect" };
        QTest::newRow("settings") << QStringList { "pushButton_settings" }
                                  << QStringList { "pushButton_back" } + top
                + QStringList { "tableWidget_vna", "textBrowser_Log", "pushButtonClear",
                                "lineEdit_Ip", "spinBox_Port" };
        QTest::newRow("information") << QStringList { "pushButton_info" }
                                     << QStringList { "pushButton_back" } + top
                + QStringList { "textEdit_2", "pushButton_about" };
    }
    void tabOrderFollowsReading()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, order);
        for (const QString &name : clicks)
            QTest::mouseClick(child<QPushButton>(window, qPrintable(name)), Qt::LeftButton);
        // Joined into one string so that a failure shows both whole orders; comparing the lists
        // would report just the first difference.
        QCOMPARE(tabChain().join(' '), order.join(' '));
    }

    // The controls that a connection enables join the chain in their place.
    void tabOrderWhenConnected()
    {
        QVERIFY(session->connectToSimulator());
        // Keeps the expected order but leaves out whatever is disabled at the moment, as
        // tabChain() does.
        QStringList settingsPage;
        for (const char *name :
             { "tableWidget_vna", "lineEdit_Command", "pushButton_Send", "textBrowser_Log",
               "pushButtonClear", "pushButton_Error_Terms", "lineEdit_Ip", "spinBox_Port" }) {
            if (child<QWidget>(window, name)->isEnabled())
                settingsPage.append(name);
        }
        // The filter above would also hide a control that connecting failed to enable, so the two
        // that matter here are required by name.
        QVERIFY(settingsPage.contains("lineEdit_Command"));
        QVERIFY(settingsPage.contains("pushButton_Error_Terms"));
        const QStringList chain = tabChain();
        // Compares just the end of the chain, after the buttons at the top. No page button is
        // clicked and tabChain() lists visible widgets only, so this also needs the settings page
        // to be showing once connected.
        QCOMPARE(chain.mid(chain.size() - settingsPage.size()).join(' '), settingsPage.join(' '));
    }

    void tabOrderOfTheGraphPage()
    {
        QVERIFY(session->connectToSimulator());
        readTerms();
        QStringList chain = tabChain();
        // The charts are the last stops, after the controls of the page, and all of them are
        // stops.
        const int charts = chain.count(QStringLiteral("ChartView"));
        // Half of the twelve charts: those of the other group are not visible and so are not in
        // the chain.
        QCOMPARE(charts, 6);
        const QStringList controls { "pushButton_g1",      "pushButton_g2",
                                     "pushButton_g3",      "comboBox_ET",
                                     "pushButton_check",   "pushButton_saveCSV",
                                     "pushButton_savePDF", "pushButton_saveTouchstone" };
        // The eight stops just before the charts. In a chain of 20, for example, mid(20 - 6 - 8,
        // 8) takes stops 6 to 13 and the charts are 14 to 19.
        QCOMPARE(chain.mid(chain.size() - charts - controls.size(), controls.size()), controls);
    }

    void shortcuts_data()
    {
        // The clicks bring the window to the starting page, then the keys are pressed. The page is
        // an index into stackedWidget: 0 introduction, 1 error terms, 2 settings, 3 information.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("page");

        QTest::newRow("F1 opens the information") << QStringList() << QKeySequence(Qt::Key_F1) << 3;
        QTest::newRow("F1 again leaves it")
            << QStringList { "pushButton_info" } << QKeySequence(Qt::Key_F1) << 0;
        QTest::newRow("Ctrl+, opens the settings")
            << QStringList() << QKeySequence(Qt::CTRL | Qt::Key_Comma) << 2;
        QTest::newRow("Alt+2 setup") << QStringList() << QKeySequence(Qt::ALT | Qt::Key_2) << 2;
        QTest::newRow("Alt+3 error terms")
            << QStringList() << QKeySequence(Qt::ALT | Qt::Key_3) << 1;
        QTest::newRow("Alt+1 introduction")
            << QStringList { "pushButton_ET" } << QKeySequence(Qt::ALT | Qt::Key_1) << 0;
        // Two pages are opened in turn so that going back to the previous page (1) can be told
        // from going to the introduction (0).
        QTest::newRow("Esc goes back") << QStringList { "pushButton_ET", "pushButton_settings" }
                                       << QKeySequence(Qt::Key_Escape) << 1;
        QTest::newRow("Esc on the introduction does nothing")
            << QStringList() << QKeySequence(Qt::Key_Escape) << 0;
    }
    void shortcuts()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QKeySequence, keys);
        QFETCH(int, page);
        for (const QString &name : clicks)
            QTest::mouseClick(child<QPushButton>(window, qPrintable(name)), Qt::LeftButton);
        QTest::keySequence(window, keys);
        // Read without waiting, so the shortcut has to change the page before keySequence()
        // returns.
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), page);
    }

    // Connecting and reading by keyboard alone; the arrow keys stay with the focused chart.
    void mainActionsByKeyboard()
    {
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        auto *errorTerms = child<QPushButton>(window, "pushButton_Error_Terms");
        QVERIFY(QTest::qWaitFor([errorTerms] { return errorTerms->isEnabled(); }, 15000));

        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_R));
        auto *pages = child<QStackedWidget>(window, "stackedWidget");
        // The page is awaited before the button: the button was enabled before the key press, so
        // its state alone could not tell a finished reading from one not yet begun.
        QVERIFY(QTest::qWaitFor([pages] { return pages->currentIndex() == 1; }, 15000));
        QVERIFY(QTest::qWaitFor([errorTerms] { return errorTerms->isEnabled(); }, 15000));

        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_3));
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget_ET")->currentIndex(), 2);

        ChartView *view = child<QWidget>(window, "page_first6")->findChild<ChartView *>();
        // Returns from the third group of charts to the first, because a chart that is hidden
        // cannot receive the focus.
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_1));
        view->setFocus();
        QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
        auto *axis = view->chart()->axes(Qt::Horizontal).first();
        // Read by property name, so the test need not know the class of the axis.
        const QVariant before = axis->property("min");
        QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(axis->property("min").toDouble() > before.toDouble());
        QTest::keyClick(view, Qt::Key_Left);
        // Moving right and back again may leave a rounding error in the last digits, hence the
        // fuzzy comparison.
        QVERIFY(qFuzzyCompare(axis->property("min").toDouble(), before.toDouble()));
        QCOMPARE(pages->currentIndex(), 1);

        // The same shortcut now disconnects, and the button's text turning back to "Connect" is
        // the sign that it has.
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        auto *connect = child<QPushButton>(window, "pushButton_Connect");
        QVERIFY(QTest::qWaitFor([connect] { return connect->text() == "Connect"; }));
    }

    void aboutSaysTheLicence()
    {
        // Must exist before the click: it notes the box at its show event, marks it as answered so
        // that UnansweredDialogGuard lets it pass, and closes it.
        MessageBoxCatcher boxes;
        QTest::mouseClick(child<QPushButton>(window, "pushButton_info"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(window, "pushButton_about"), Qt::LeftButton);
        // Comparing the whole list also requires that exactly one box opened.
        QCOMPARE(boxes.titles, QStringList { "About Quorvin Error Terms" });
        const QString text = boxes.texts.value(0);
        QVERIFY2(text.contains("GNU General Public License"), qPrintable(text));
        QVERIFY(text.contains("either version 3 of the License, or (at your option) any later "
                              "version"));
        QVERIFY(text.contains("Quorvin Error Terms 21.1.1"));
        QCOMPARE(boxes.parents, QList<QWidget *> { window });
    }

private:
    // Needs a connection. A QVERIFY that fails in here returns from this helper only: the test is
    // marked as failed, but its caller runs on.
    void readTerms()
    {
        QTest::mouseClick(child<QPushButton>(window, "pushButton_Error_Terms"), Qt::LeftButton);
        auto *combo = child<QComboBox>(window, "comboBox_ET");
        // The list reaches twelve entries, one for each term, before the button is checked, since
        // the button may still be enabled from before the click.
        QVERIFY(QTest::qWaitFor([combo] { return combo->count() == 12; }, 15000));
        auto *errorTerms = child<QPushButton>(window, "pushButton_Error_Terms");
        QVERIFY(QTest::qWaitFor([errorTerms] { return errorTerms->isEnabled(); }, 15000));
    }

    // The widgets Tab visits from the first one, by object name (class name where there is
    // none), until it comes round.
    QStringList tabChain() const
    {
        QStringList chain;
        QWidget *start = window;
        // Qt's focus chain is a ring through all the window's widgets, whether Tab stops at them
        // or not, so the walk ends on returning to the window, which is not listed itself.
        QWidget *widget = start->nextInFocusChain();
        while (widget != start) {
            if (widget->isVisible() && widget->isEnabled() && takesFocus(widget)
                && widget->window() == window) {
                // The class name stands in for charts, which have no object name;
                // tabOrderOfTheGraphPage counts its charts by it.
                chain.append(widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                            : widget->objectName());
            }
            // Outside the condition, so that widgets left out of the list are still stepped over.
            widget = widget->nextInFocusChain();
        }
        return chain;
    }

    // Owns the window and the simulator; the window, declared second there, is destroyed first.
    std::unique_ptr<SimulatedWindow> session;
    MainWindow *window = nullptr;
};

// Constructing the application runs the startup functions, so the dialog guard and the separate
// settings folder are in place before the first test.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
