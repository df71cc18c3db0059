// SPDX-License-Identifier: GPL-3.0-or-later
// What the host field and --host accept: a host, or a VISA socket resource as pasted.

#include "core/link/instrumentaddress.h"

#include <QTest>

// Runs InstrumentAddress::parse over a table of typed texts and checks the host, port and
// fromResource flag it returns, or that it refuses the text. Qt Test calls parse_data() first and
// then parse() once for each row, so the column names and types must match the QFETCH lines.
// Refused rows carry an empty host and port 0 as fillers, which are not compared.
class tst_InstrumentAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("fromResource");

        // A bare host has no port of its own, so the expected 5025 is the default that parse()
        // hands in.
        QTest::newRow("address") << "192.168.1.5" << true << "192.168.1.5" << 5025 << false;
        QTest::newRow("name with blanks around")
            << "  vna.lab  " << true << "vna.lab" << 5025 << false;
        QTest::newRow("IPv6 address") << "::1" << true << "::1" << 5025 << false;
        // With the IPv6 row above, this shows that neither a "tcpip" prefix nor a "::" is enough
        // alone to make a text a resource.
        QTest::newRow("host name that starts like a resource")
            << "tcpip-gateway" << true << "tcpip-gateway" << 5025 << false;
        QTest::newRow("resource") << "TCPIP0::192.168.1.5::5025::SOCKET" << true << "192.168.1.5"
                                  << 5025 << true;
        // 5001 differs from the default, which proves that the port comes from the resource; the
        // row above cannot show that.
        QTest::newRow("resource, other port wins")
            << "TCPIP0::192.168.1.5::5001::SOCKET" << true << "192.168.1.5" << 5001 << true;
        QTest::newRow("resource without board number")
            << "TCPIP::vna.lab::5025::SOCKET" << true << "vna.lab" << 5025 << true;
        QTest::newRow("resource of another board, lower case")
            << "tcpip12::10.0.0.7::6000::socket" << true << "10.0.0.7" << 6000 << true;
        QTest::newRow("resource with blanks around") << " TCPIP0::10.0.0.7::6000::SOCKET\n"
                                                     << true << "10.0.0.7" << 6000 << true;
        QTest::newRow("instrument resource, not a socket")
            << "TCPIP0::10.0.0.7::inst0::INSTR" << false << "" << 0 << false;
        QTest::newRow("resource without port")
            << "TCPIP0::10.0.0.7::SOCKET" << false << "" << 0 << false;
        QTest::newRow("resource with port 0")
            << "TCPIP0::10.0.0.7::0::SOCKET" << false << "" << 0 << false;
        // 65535 is the highest TCP port, so this is the first value past the range.
        QTest::newRow("resource with port too large")
            << "TCPIP0::10.0.0.7::65536::SOCKET" << false << "" << 0 << false;
        QTest::newRow("serial resource") << "ASRL1::INSTR" << false << "" << 0 << false;
        QTest::newRow("empty") << "" << false << "" << 0 << false;
        QTest::newRow("blank inside") << "vna lab" << false << "" << 0 << false;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, fromResource);

        QString error;
        const auto address = InstrumentAddress::parse(text, 5025, &error);
        QCOMPARE(address.has_value(), valid);
        // The error text must be set exactly when no address is returned.
        QCOMPARE(error.isEmpty(), valid);
        // A refused text leaves the optional empty, so it must not be dereferenced below.
        if (!valid)
            return;
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
        QCOMPARE(address->fromResource, fromResource);
    }
};

QTEST_GUILESS_MAIN(tst_InstrumentAddress)
#include "tst_instrumentaddress.moc"
