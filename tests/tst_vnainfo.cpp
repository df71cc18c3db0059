// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument information record: parsing the replies and making the display texts.

#include "core/instrument/vnainfo.h"

#include <QTest>

// Feeds raw replies, line ends included, into the record and compares the texts it shows. The
// identity reply is split at its commas, and the model field decides the family; the family in
// turn affects the temperature query sent later. The other replies become rounded texts with
// units. The record keeps state between calls, so most tests start from a fresh one, and those
// that reuse it check what survives and what is replaced.
class tst_VnaInfo : public QObject
{
    Q_OBJECT

private slots:
    void identity_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("shown"); // type, model, serial, version, demo mode

        // The shown type differs from the maker in the reply: it is looked up from the model.
        QTest::newRow("listed model")
            << "Quorvin, Z427, 21045123, 21.1.1\n"
            << QStringList { "Kelvo", "Z427", "21045123", "21.1.1", "OFF" };
        // The blank inside the model is dropped for display, yet the family is still found
        // although its listed name contains that blank.
        QTest::newRow("model with inner blank")
            << "Quorvin, KOZSEL HZ4977/4, 1, 2\n"
            << QStringList { "Mirrow", "KOZSELHZ4977/4", "1", "2", "OFF" };
        QTest::newRow("model with hyphen and slash")
            << "Quorvin, KOZSEL-972/4, 2, 3\n"
            << QStringList { "Ostin", "KOZSEL-972/4", "2", "3", "OFF" };
        QTest::newRow("last list") << "Quorvin, D2275, 3, 4\n"
                                   << QStringList { "Quenby", "D2275", "3", "4", "OFF" };
        // "Z8" is the beginning of the listed "Z82", and such a partial name is enough to find the
        // family.
        QTest::newRow("first part of a listed name")
            << "Quorvin, Z8, 4, 5\n"
            << QStringList { "Kelvo", "Z8", "4", "5", "OFF" };
        // No family lists this model; the letters PXI inside it decide the type.
        QTest::newRow("unlisted PXI") << "Quorvin, M9PXI-2, 5, 6\n"
                                      << QStringList { "PXI", "M9PXI-2", "5", "6", "OFF" };
        QTest::newRow("unlisted") << "Quorvin, Q9999, 6, 7\n"
                                  << QStringList { "Unidentified", "Q9999", "6", "7", "OFF" };
        QTest::newRow("model without the blank")
            << "Quorvin,Z427,7,8\n"
            << QStringList { "Kelvo", "Z427", "7", "8", "OFF" };
        // Same model and version as the first row, so the serial number alone switches the demo
        // row to ON.
        QTest::newRow("demo serial")
            << "Quorvin, Z427, 12000000345, 21.1.1\n"
            << QStringList { "Kelvo", "Z427", "12000000345", "21.1.1", "ON" };
        // Without a model nothing is known about the instrument, so even the demo row stays empty
        // instead of showing OFF. The next row, with only a maker, ends the same way.
        QTest::newRow("empty reply") << "" << QStringList { "", "", "", "", "" };
        QTest::newRow("manufacturer only") << "Quorvin\n" << QStringList { "", "", "", "", "" };
        // Three fields are enough for type, model and serial; only the version stays empty.
        QTest::newRow("no version") << "Quorvin, Z427, 000000\n"
                                    << QStringList { "Kelvo", "Z427", "000000", "", "ON" };
        QTest::newRow("carriage return and line feed")
            << "Quorvin, Z427, 9, 1.0\r\n"
            << QStringList { "Kelvo", "Z427", "9", "1.0", "OFF" };
        QTest::newRow("extra fields ignored") << "Quorvin, Z427, 9, 1.0, extra\n"
                                              << QStringList { "Kelvo", "Z427", "9", "1.0", "OFF" };
    }

    // Picks the five rows by their enum values, so the table does not depend on where they stand
    // in the full list.
    void identity()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, shown);
        VnaInfo info;
        info.setIdentity(reply);
        const QStringList values = info.values();
        const QStringList actual { values[VnaInfo::TypeRow], values[VnaInfo::ModelRow],
                                   values[VnaInfo::SerialRow], values[VnaInfo::VersionRow],
                                   values[VnaInfo::DemoRow] };
        QCOMPARE(actual, shown);
    }

    // The leading blank imitates the reply, where a blank follows the comma. The names are passed
    // with their inner blanks, as in "KOZSEL HZ4977N".
    void everyListedModelHasItsFamily()
    {
        const QList<QPair<QString, QStringList>> families {
            { "Kelvo", { "Z82", "Z427", "Z07", "Z417" } },
            { "Mirrow", { "KOZSEL HZ4977/4", "KOZSEL HZ4977N", "HZ8721", "HZ3897" } },
            { "Ostin",
              { "D4675",        "D6675",        "D4667",        "D6667", "N8708", "N8718", "N8417",
                "N8728",        "N8629",        "ND8757",       "N3897", "W8728", "W8757", "W8417",
                "KOZSEL-172/4", "KOZSEL-142/4", "KOZSEL-972/4", "D2667", "D2675", "N8721" } },
            { "Quenby", { "KOZSEL 171/4", "D4275", "D6275", "D4267", "D6267", "D2267", "D2275" } },
        };
        for (const auto &family : families) {
            for (const QString &model : family.second) {
                // A new record for each model, because classifying can leave a lasting change in
                // the record's queries.
                VnaInfo info;
                QCOMPARE(info.classifyModel(QLatin1Char(' ') + model), family.first);
            }
        }
    }

    // The order of the calls matters. An Ostin model leaves a fresh record's query plain, HZ8721
    // adds the number, and a later Ostin model does not take it away again. Checking N8708 both
    // before and after shows that the change lasts.
    void temperatureQueryGainsSuffixForGood()
    {
        VnaInfo info;
        const QString plain = QStringLiteral("SYST:TEMP:SENS?");
        const QString numbered = QStringLiteral("SYST:TEMP:SENS? 1");
        // Position 1 in the queries matches position 1 in the replies given to setValues, the
        // temperature.
        QCOMPARE(info.queries().at(1), plain);
        info.classifyModel(QStringLiteral(" N8708")); // Ostin reads it without a number
        QCOMPARE(info.queries().at(1), plain);
        info.classifyModel(QStringLiteral(" HZ8721"));
        QCOMPARE(info.queries().at(1), numbered);
        info.classifyModel(QStringLiteral(" Z427"));
        info.classifyModel(QStringLiteral(" N8708"));
        QCOMPARE(info.queries().at(1), numbered);
    }

    void formatFrequency_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("GHz with a fraction") << "8500000000\n"
                                             << "8.5GHz";
        QTest::newRow("typed 2.45e9 read back") << "2.45e9\n"
                                                << "2.45GHz";
        // 1.23456789 is rounded to six significant digits, which gives 1.23457.
        QTest::newRow("six significant digits") << "1234567890"
                                                << "1.23457GHz";
        // The unit is chosen before rounding. The value is below 1e9, so it is shown in MHz, and
        // 999.999999 then rounds to 1000 at six digits.
        QTest::newRow("just below a GHz") << "999999999\n"
                                          << "1000MHz";
        QTest::newRow("MHz with a fraction") << "1.5e6"
                                             << "1.5MHz";
        QTest::newRow("kHz with a fraction") << "1500\n"
                                             << "1.5kHz";
        QTest::newRow("whole kHz") << "300000"
                                   << "300kHz";
        QTest::newRow("Hz unrounded") << "500.5"
                                      << "500.5Hz";
        QTest::newRow("zero") << "0"
                              << "0Hz";
        // Negative values stay in Hz, although 2000 without the sign would be shown in kHz.
        QTest::newRow("negative") << "-2000"
                                  << "-2000Hz";
        QTest::newRow("surrounding blanks") << "  1e9 \n"
                                            << "1GHz";
        // Text that is not a number is passed on without a unit, so an error reply remains
        // readable.
        QTest::newRow("not a number loses its line end") << "ERR\r\n"
                                                         << "ERR";
        QTest::newRow("empty stays") << ""
                                     << "";
    }

    void formatFrequency()
    {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        QCOMPARE(VnaInfo::formatFrequency(reply), shown);
    }

    // Seven replies fill eleven rows: the identity supplies five and each of the others one. The
    // replies must come in the order of the queries, because only their position tells what they
    // mean.
    void setValuesFillsEveryRow()
    {
        VnaInfo info;
        info.setValues({ "Quorvin, Z427, 21045123, 21.1.1\n", "35.5\n", "100000000\n",
                         "8500000000\n", "201\n", "10000\n", "QK-35 3.5 mm\n" });
        // 35.5 is rounded to 36 degrees. The demo row comes from the identity but stands next to
        // last, apart from the other four.
        QCOMPARE(info.values(),
                 (QStringList { "Kelvo", "Z427", "21045123", "21.1.1", "36\u00B0C", "100MHz",
                                "8.5GHz", "201", "10kHz", "OFF", "QK-35 3.5 mm" }));
    }

    // The row decides how a single reply is shown: a count of points only loses its line end,
    // while start frequency and bandwidth also get a unit.
    void readBack_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("points") << int(VnaInfo::PointsRow) << "401\n"
                                << "401";
        QTest::newRow("start frequency") << int(VnaInfo::StartRow) << "2450000000\n"
                                         << "2.45GHz";
        QTest::newRow("IF bandwidth") << int(VnaInfo::BandwidthRow) << "1500\r\n"
                                      << "1.5kHz";
    }

    void readBack()
    {
        QFETCH(int, row);
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        QCOMPARE(VnaInfo::readBackText(row, reply), shown);
    }

    // An empty reply must leave its row empty. A text such as a zero with a unit would look like a
    // measured value.
    void repliesThatDidNotComeLeaveRowsEmpty()
    {
        VnaInfo info;
        info.setValues({ "Quorvin, Z427, 1, 2\n", "", "", "", "", "", "" });
        QCOMPARE(info.values().at(VnaInfo::TemperatureRow), QString());
        QCOMPARE(info.values().at(VnaInfo::StartRow), QString());
        QCOMPARE(info.values().at(VnaInfo::KitRow), QString());

        // A later reading starts from scratch; a wrong number of replies changes nothing.
        info.setValues({ "", "-0.4\n", "", "", "", "", "" });
        // The model from the first reading must be gone, or the rows would mix two readings.
        QCOMPARE(info.values().at(VnaInfo::ModelRow), QString());
        // -0.4 rounds to zero and must be shown without a minus sign.
        QCOMPARE(info.values().at(VnaInfo::TemperatureRow), QStringLiteral("0\u00B0C"));
        const QStringList before = info.values();
        // One reply instead of seven cannot be matched to rows, so the whole list is ignored and
        // the earlier texts stay.
        info.setValues({ "one" });
        QCOMPARE(info.values(), before);
    }
};

QTEST_APPLESS_MAIN(tst_VnaInfo)
#include "tst_vnainfo.moc"
