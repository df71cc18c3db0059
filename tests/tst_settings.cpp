// SPDX-License-Identifier: GPL-3.0-or-later
// The store of remembered settings: one file whatever the application calls itself, and, in
// tests, never the user's own.

#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

// Checks where Settings keeps its file and that a value survives a change of the application's
// names; each Settings() is a short-lived object on the same store.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    // Values outlive the object that wrote them, so they are cleared before the next test.
    void cleanup() { Settings().clear(); }

    void testsNeverTouchTheUsersSettings()
    {
        const QString userConfig
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString file = Settings().fileName();
        // The added slash limits the match to that folder; a sibling whose name merely begins the
        // same way does not count.
        QVERIFY2(!file.startsWith(userConfig + QLatin1Char('/')), qPrintable(file));
        QVERIFY(file.endsWith(QStringLiteral("/Quorvin/error-terms.conf")));
    }

    void oneFileWhateverTheApplicationIsCalled()
    {
        Settings().setValue(SettingsKey::Host, QStringLiteral("192.0.2.7"));
        const QString before = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Other"));
        QCoreApplication::setApplicationName(QStringLiteral("other"));
        const QString host = Settings().value(SettingsKey::Host).toString();
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(before);
        // Compared only after the names are restored, because a failing QCOMPARE returns at once
        // and would leave them changed.
        QCOMPARE(host, QStringLiteral("192.0.2.7"));
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
