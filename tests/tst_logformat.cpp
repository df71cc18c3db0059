// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/log/logformat.h"

#include <QLocale>
#include <QTest>
#include <QTextDocument>
#include <QTime>

// The text a rich-text view shows for some HTML.
static QString shownText(const QString &html)
{
    // Parsing resolves tags and entities, so text with markup characters in it comes back
    // unchanged only if they were escaped.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Checks the HTML fragments that LogFormat builds for the log, partly as exact strings and partly
// by what a reader would see of them.
class tst_LogFormat : public QObject
{
    Q_OBJECT

private slots:
    // With a German default locale, the AM and PM expected below show that the prefix does not
    // follow the user's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void timestampPrefix_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("prefix");
        // The 12-hour clock has no hour 0: midnight is 12 AM and noon is 12 PM.
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "12:00:00.000 AM: ";
        QTest::newRow("just before noon") << QTime(11, 59, 59, 999) << "11:59:59.999 AM: ";
        QTest::newRow("noon") << QTime(12, 0, 0, 5) << "12:00:00.005 PM: ";
        QTest::newRow("afternoon") << QTime(13, 4, 7, 45) << "01:04:07.045 PM: ";
        QTest::newRow("evening") << QTime(21, 41, 7, 45) << "09:41:07.045 PM: ";
        QTest::newRow("before midnight") << QTime(23, 59, 59, 999) << "11:59:59.999 PM: ";
    }

    void timestampPrefix()
    {
        QFETCH(QTime, time);
        QFETCH(QString, prefix);
        QCOMPARE(LogFormat::timestampPrefix(time), prefix);
    }

    void entryIsGreyTimestampThenText()
    {
        // The entry is taken as HTML and keeps its tags, so plain text has to be escaped before it
        // gets here.
        QCOMPARE(LogFormat::timestampedEntry(QTime(14, 0, 1, 2), QStringLiteral("<b>x</b>")),
                 QStringLiteral("<font color=\"Grey\">02:00:01.002 PM: </font><b>x</b>"));
    }

    void outsideTextCannotChangeMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tag") << "<font color=\"Red\">x</font>";
        // Unescaped, the entity in this text would be shown as a single < sign.
        QTest::newRow("ampersand") << "R&S &lt;";
        QTest::newRow("unclosed") << "<b";
    }

    void outsideTextCannotChangeMarkup()
    {
        QFETCH(QString, text);
        const QString html = LogFormat::coloured(QStringLiteral("Yellow"), text);
        QVERIFY(html.startsWith(QLatin1String("<font color=\"Yellow\">")));
        QCOMPARE(shownText(html), text);
    }

    void longReplyIsShortenedShortOneKept()
    {
        const QString shortReply = QStringLiteral("1,2,3\n");
        QCOMPARE(LogFormat::reply(shortReply), shortReply);

        const QString longReply = QString(5000, QLatin1Char('7'));
        const QString logged = LogFormat::reply(longReply);
        // Of 5000 characters the first 2000 are kept and 3000 are counted in the note, for which
        // this bound leaves almost 200.
        QVERIFY(logged.size() < 2200);
        QVERIFY(logged.startsWith(QString(2000, QLatin1Char('7'))));
        QVERIFY(logged.contains(QLatin1String("3000 more characters")));
    }
};

QTEST_MAIN(tst_LogFormat)
#include "tst_logformat.moc"
