// SPDX-License-Identifier: GPL-3.0-or-later
// The reading value: how a report names its instrument and calibration.

#include "core/terms/reading.h"

#include <QTest>

// Turns instrument replies into the text a report prints and looks up information values by name.
// Each row of describe_data pairs two replies with the two strings expected, and describe sends
// them through a Reading.
class tst_Reading : public QObject
{
    Q_OBJECT

private slots:
    void describe_data()
    {
        QTest::addColumn<QString>("identityReply");
        QTest::addColumn<QString>("calibrationReply");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("calibration");

        QTest::newRow("fields with blanks")
            << "Quorvin, Z427, 21045123, 21.1.1\n" << "CAL ON,F2,SOLT\n"
            << "Quorvin, Z427, 21045123, 21.1.1" << "CAL ON,F2,SOLT";
        // The maker is the instrument's own, not the software family its model belongs to.
        QTest::newRow("fields without blanks, carriage return")
            << "Quorvin,Z427,7,8\r\n" << "CAL ON,F1 1,SOLT\r\n"
            << "Quorvin, Z427, 7, 8" << "CAL ON,F1 1,SOLT";
        QTest::newRow("calibration off") << "Quorvin, Z427, 1, 2\n" << "CAL OFF\n"
                                         << "Quorvin, Z427, 1, 2" << "CAL OFF";
        // The blank third field goes together with its separator, so four fields become three. The
        // calibration reply has no line end here, so the text must not depend on one.
        QTest::newRow("empty field left out") << "Quorvin, Z427, , 2\n" << "CAL ON,OP 2 1,TRL"
                                              << "Quorvin, Z427, 2" << "CAL ON,OP 2 1,TRL";
        QTest::newRow("no replies") << "" << "" << "" << "";
    }

    void describe()
    {
        QFETCH(QString, identityReply);
        QFETCH(QString, calibrationReply);
        Reading reading;
        reading.identity = InstrumentIdentity::fromReply(identityReply);
        reading.calibrationReply = calibrationReply;

        // The leading :: is needed: inside the class, plain describe finds this slot, which takes
        // no argument.
        const ReadingDescription description = ::describe(reading);
        QTEST(description.instrument, "instrument");
        QTEST(description.calibration, "calibration");
    }

    void informationValue()
    {
        Reading reading;
        reading.information = { { "Model", "Z427" }, { "Points", "201" } };
        QCOMPARE(reading.informationValue("Points"), QString("201"));
        // A name not in the list gives empty text. QCOMPARE treats a null and an empty QString as
        // equal.
        QCOMPARE(reading.informationValue("Serial Number"), QString());
    }
};

QTEST_GUILESS_MAIN(tst_Reading)
#include "tst_reading.moc"
