// SPDX-License-Identifier: GPL-3.0-or-later
// What the window remembers from one run to the next: host, port, size and place, page.

#include "gui/window/mainwindow.h"
#include "core/settings/settings.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <memory>

namespace {

// Settings that a test wants to see restored must be stored before this call. The result is null
// when the window does not appear on screen in time, so callers check it first.
std::unique_ptr<MainWindow> openWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// The index follows the order of the stacked widget: 0 introduction, 1 error terms, 2 settings, 3
// information.
int currentPage(const MainWindow &window)
{
    return child<QStackedWidget>(&window, "stackedWidget")->currentIndex();
}

} // namespace

// Runs of the program are imitated by windows opened one after another in one process; what passes
// between them goes through Settings.
class tst_WindowSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so a row starts like a first start whatever the one before it
    // stored.
    void init() { Settings().clear(); }

    void firstStartAsSpecified()
    {
        // A temporary window that is never shown, so its size is the one it was built with.
        const QSize formSize = MainWindow().size();
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(child<QLineEdit>(window.get(), "lineEdit_Ip")->text(),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(child<QSpinBox>(window.get(), "spinBox_Port")->value(), 5025);
        QCOMPARE(currentPage(*window), 0);
        QVERIFY(!child<QPushButton>(window.get(), "pushButton_back")->isVisible());
        QCOMPARE(window->size(), formSize);
        // Starting writes nothing: a run that is never closed leaves no settings behind.
        QVERIFY(!QFileInfo::exists(Settings().fileName()));
    }

    void remembersTheLastRun_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("restoredPage");

        QTest::newRow("introduction") << QStringList() << 0 << 0;
        QTest::newRow("settings") << QStringList { "pushButton_settings" } << 2 << 2;
        QTest::newRow("information") << QStringList { "pushButton_info" } << 3 << 3;
        // The charts of the error-term page belong to a reading of the last run.
        QTest::newRow("error terms, not brought back") << QStringList { "pushButton_ET" } << 1 << 0;
    }
    void remembersTheLastRun()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, page);
        QFETCH(int, restoredPage);

        // Declared outside the block because it is compared after the first window is gone.
        QRect geometry;
        {
            // The end of this block destroys the first window before the second one opens, as
            // between two runs.
            auto window = openWindow();
            QVERIFY(window);
            // Neither the form's size nor the smallest one the window allows.
            geometry = QRect(QPoint(60, 70), window->minimumSize() + QSize(150, 90));
            child<QLineEdit>(window.get(), "lineEdit_Ip")->setText(QStringLiteral("192.0.2.15"));
            // One above the default of 5025, so a restored value differs from a fresh one.
            child<QSpinBox>(window.get(), "spinBox_Port")->setValue(5026);
            window->setGeometry(geometry);
            for (const QString &name : clicks)
                QTest::mouseClick(child<QPushButton>(window.get(), qPrintable(name)),
                                  Qt::LeftButton);
            QCOMPARE(currentPage(*window), page);
            // close() returns false if the window refuses to close, and then the rest would not
            // test a finished run.
            QVERIFY(window->close());
        }

        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(child<QLineEdit>(window.get(), "lineEdit_Ip")->text(),
                 QStringLiteral("192.0.2.15"));
        QCOMPARE(child<QSpinBox>(window.get(), "spinBox_Port")->value(), 5026);
        // The size alone is compared, since a window manager may place the window elsewhere.
        QCOMPARE(window->geometry().size(), geometry.size());
        QCOMPARE(currentPage(*window), restoredPage);
        // A page brought back behaves as if opened from the introduction: BACK returns there.
        auto *back = child<QPushButton>(window.get(), "pushButton_back");
        QCOMPARE(back->isVisible(), restoredPage != 0);
        if (restoredPage != 0) {
            QTest::mouseClick(back, Qt::LeftButton);
            QCOMPARE(currentPage(*window), 0);
        }
    }

    void unusableSettingsAreIgnored_data()
    {
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<QVariant>("page");

        // Each row pairs a bad port with a bad page: 7 is past the last page, -1 before the first,
        // and the third row has text for both.
        QTest::newRow("port below the range") << QVariant(80) << QVariant(7);
        QTest::newRow("port above the range") << QVariant(70000) << QVariant(-1);
        QTest::newRow("not numbers") << QVariant("http") << QVariant("settings");
    }
    void unusableSettingsAreIgnored()
    {
        QFETCH(QVariant, port);
        QFETCH(QVariant, page);
        {
            // The block ends the life of this object before a window reads the stored values.
            Settings settings;
            settings.setValue(SettingsKey::Port, port);
            settings.setValue(SettingsKey::WindowPage, page);
            // Not data that a window's saveGeometry() would produce, so the form's size must
            // remain.
            settings.setValue(SettingsKey::WindowGeometry, QByteArray("not a geometry"));
        }
        const QSize formSize = MainWindow().size();
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(child<QSpinBox>(window.get(), "spinBox_Port")->value(), 5025);
        QCOMPARE(currentPage(*window), 0);
        QCOMPARE(window->size(), formSize);
    }
};

// Widgets need a full QApplication, which this main function creates.
QTEST_MAIN(tst_WindowSettings)
#include "tst_windowsettings.moc"
