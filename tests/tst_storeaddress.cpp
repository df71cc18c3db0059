// SPDX-License-Identifier: GPL-3.0-or-later
// Where the history lives: the address forms, which source wins, and that no password is
// ever taken or shown.

#include "history/storeaddress.h"

#include <QDir>
#include <QTest>

class tst_StoreAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display"); // empty: refused
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");

        QTest::newRow("sqlite file") << "sqlite:/var/lib/et/history.sqlite"
                                     << "sqlite:/var/lib/et/history.sqlite" << "" << 0 << "" << "";
        QTest::newRow("sqlite in home") << "sqlite:~/h.db"
                                        << "sqlite:" + QDir::homePath() + "/h.db" << "" << 0 << "" << "";
        QTest::newRow("sqlite without file") << "sqlite:" << "" << "" << 0 << "" << "";
        QTest::newRow("postgresql, all parts")
            << "postgresql://lab@db.lab:6543/history?sslmode=verify-full"
            << "postgresql://lab@db.lab:6543/history?sslmode=verify-full" << "db.lab" << 6543
            << "lab" << "history";
        QTest::newRow("postgresql, host and database")
            << "postgresql://db.lab/history" << "postgresql://db.lab/history" << "db.lab" << 5432
            << "" << "history";
        QTest::newRow("postgres scheme, IPv6")
            << "postgres://[::1]:5433/h" << "postgresql://[::1]:5433/h" << "::1" << 5433 << "" << "h";
        QTest::newRow("password") << "postgresql://lab:s3cret@db.lab/history" << "" << "" << 0 << "" << "";
        QTest::newRow("empty password") << "postgresql://lab:@db.lab/history" << "" << "" << 0 << "" << "";
        QTest::newRow("no database") << "postgresql://db.lab/" << "" << "" << 0 << "" << "";
        QTest::newRow("no host") << "postgresql:///history" << "" << "" << 0 << "" << "";
        QTest::newRow("unknown option") << "postgresql://db.lab/h?password=x" << "" << "" << 0 << "" << "";
        QTest::newRow("unknown ssl mode") << "postgresql://db.lab/h?sslmode=maybe" << "" << "" << 0 << "" << "";
        QTest::newRow("port out of range") << "postgresql://db.lab:70000/h" << "" << "" << 0 << "" << "";
        QTest::newRow("other scheme") << "mysql://db.lab/h" << "" << "" << 0 << "" << "";
        QTest::newRow("bare path") << "/tmp/history.sqlite" << "" << "" << 0 << "" << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, display);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, database);

        const AddressResult result = StoreAddresses::parse(text);
        QCOMPARE(result.address.has_value(), !display.isEmpty());
        QCOMPARE(result.error.isEmpty(), !display.isEmpty());
        // A refusal quotes the address, never the password in it.
        QVERIFY2(!result.error.contains("s3cret"), qPrintable(result.error));
        if (!result.address)
            return;
        QCOMPARE(result.address->display(), display);
        if (host.isEmpty())
            return;
        QCOMPARE(result.address->host, host);
        QCOMPARE(result.address->port, port);
        QCOMPARE(result.address->user, user);
        QCOMPARE(result.address->database, database);
    }

    void withoutPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("password") << "postgresql://lab:pw@db/h" << "postgresql://lab@db/h";
        QTest::newRow("password with @") << "postgresql://lab:p@w@db/h" << "postgresql://lab@w@db/h";
        QTest::newRow("port, no user") << "postgresql://db:5432/h" << "postgresql://db:5432/h";
        QTest::newRow("at sign after the host") << "postgresql://db:1/h?x=a@b" << "postgresql://db:1/h?x=a@b";
        QTest::newRow("sqlite") << "sqlite:/a:b@c" << "sqlite:/a:b@c";
    }

    void withoutPassword()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(StoreAddresses::withoutPassword(text), shown);
    }

    // --store, then the environment, then the window's setting, then the default file.
    void precedence_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("source");

        using S = StoreAddresses::Source;
        QTest::newRow("all three") << "sqlite:/a" << "sqlite:/b" << "sqlite:/c" << int(S::Argument);
        QTest::newRow("environment and setting") << "" << "sqlite:/b" << "sqlite:/c" << int(S::Environment);
        QTest::newRow("setting only") << "" << "" << "sqlite:/c" << int(S::Setting);
        QTest::newRow("none") << "" << "" << "" << int(S::Default);
    }

    void precedence()
    {
        QFETCH(QString, argument);
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(int, source);

        const auto chosen = StoreAddresses::choose(argument, environment, setting);
        QCOMPARE(int(chosen.source), source);
        const QStringList given { argument, environment, setting };
        if (chosen.source == StoreAddresses::Source::Default) {
            QVERIFY(chosen.text.startsWith("sqlite:/"));
            QVERIFY(chosen.text.endsWith("/history.sqlite"));
            QVERIFY(StoreAddresses::parse(chosen.text).address);
        } else {
            QCOMPARE(chosen.text, given.at(source));
        }
    }
};

QTEST_GUILESS_MAIN(tst_StoreAddress)
#include "tst_storeaddress.moc"
