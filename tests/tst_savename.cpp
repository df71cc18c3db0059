// SPDX-License-Identifier: GPL-3.0-or-later
// The file name a save proposes.

#include "core/files/savename.h"

#include <QTest>

// Compares the name SaveName::proposed builds with the expected one for a serial number, a suffix
// and one fixed time.
class tst_SaveName : public QObject
{
    Q_OBJECT

private slots:
    void proposed_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("name");
        QTest::newRow("serial and time") << "21045123"
                                         << "csv"
                                         << "ErrorTerms_21045123_2026-03-07_09-05-02.csv";
        // An empty serial number takes its underscore with it, so the name does not hold two in a
        // row.
        QTest::newRow("no serial") << ""
                                   << "pdf"
                                   << "ErrorTerms_2026-03-07_09-05-02.pdf";
        // Slash, backslash, colon and space each become a hyphen, and the run "*?" becomes a
        // single one.
        QTest::newRow("characters no file name can hold")
            << "AB/12\\3:4 5*?"
            << "csv"
            << "ErrorTerms_AB-12-3-4-5-_2026-03-07_09-05-02.csv";
    }

    void proposed()
    {
        QFETCH(QString, serial);
        QFETCH(QString, suffix);
        QFETCH(QString, name);
        // One-digit values show the padding: 9:05:02 has to appear as 09-05-02.
        const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 2));
        QCOMPARE(SaveName::proposed(serial, when, suffix), name);
    }
};

QTEST_APPLESS_MAIN(tst_SaveName)
#include "tst_savename.moc"
