// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/replyparsing.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Gives the same input to the byte and the text versions of the number parser and compares what
// comes back. Single fields also have a fixed verdict on whether they are numbers, while the
// generated numbers and whole replies are only held against each other. Parsed gathers the outcome
// of one whole reply, so that both versions can be compared through the same template.
struct Parsed
{
    QVector<double> values;
    int failedField = -1;
};

template<typename Reply> Parsed parse(const Reply &reply)
{
    Parsed parsed;
    parsed.failedField
        = ReplyParsing::forEachNumber(reply, [&](double value) { parsed.values.append(value); });
    return parsed;
}

// Comparing the bytes tells 0.0 from -0.0, which == would call equal. NaN needs its own case, as
// its bit patterns can differ.
bool sameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Numbers read straight from a reply's bytes agree with those read from its text, field by
// field and to the last bit.
class TestReplyParsing : public QObject
{
    Q_OBJECT

private slots:
    void fieldAsBytesAsText_data();
    void fieldAsBytesAsText();
    void awkwardNumbersRoundTrip();
    void replyAsBytesAsText_data();
    void replyAsBytesAsText();
};

void TestReplyParsing::fieldAsBytesAsText_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("number");

    // The limits come in pairs: the largest double and the smallest subnormal are numbers, while
    // 1e400 and 1e-400 fall outside the range and are refused. Blanks may surround a number but
    // not split it, inf is accepted but infinity is not, and a digit outside ASCII is refused.
    const QList<QPair<const char *, bool>> cases {
        { "1", true },         { " 1.5\n", true }, { "\t-2.5e-3\r\n", true },
        { "+2", true },        { "+.5e3", true },  { "-.5", true },
        { ".5", true },        { "5.", true },     { "1E+05", true },
        { "00012", true },     { "-0", true },     { "inf", true },
        { "-inf", true },      { "nan", true },    { "1.7976931348623157e308", true },
        { "4.9e-324", true },  { "1e400", false }, { "1e-400", false },
        { "+-3", false },      { "--3", false },   { "1e", false },
        { "infinity", false }, { "0x10", false },  { "1 2", false },
        { "", false },         { " ", false },     { "\n", false },
        { "ERR", false },      { "1.2.3", false }, { "١", false },
    };
    // Percent encoding keeps blanks and line ends visible in the row names: the second case is
    // called %201.5%0A.
    for (const auto &row : cases)
        QTest::newRow(QByteArray(row.first).toPercentEncoding().constData())
            << QByteArray(row.first) << row.second;
}

void TestReplyParsing::fieldAsBytesAsText()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, number);

    double fromText = 0;
    const bool textOk = ReplyParsing::toNumber(QString::fromUtf8(field).midRef(0), &fromText);
    double fromBytes = 0;
    const bool bytesOk = ReplyParsing::toNumber(field.constBegin(), field.constEnd(), &fromBytes);
    QCOMPARE(textOk, number);
    QCOMPARE(bytesOk, textOk);
    // For a refused field only the verdict counts, not what was left in the output.
    if (number)
        QVERIFY2(sameNumber(fromBytes, fromText),
                 QByteArray::number(fromBytes, 'g', 17)
                     + " != " + QByteArray::number(fromText, 'g', 17));
}

void TestReplyParsing::awkwardNumbersRoundTrip()
{
    // A fixed start makes each run test the same numbers, so a failure can be repeated. It must
    // not be zero, because the shifts and XORs would then yield zero forever.
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = 0;
        // Copying the bits spreads the values over the whole exponent range, with both signs.
        std::memcpy(&value, &state, sizeof value);
        if (!std::isfinite(value))
            continue;
        // Two forms carry 17 significant digits, the third only 6. The short one no longer stands
        // for the exact value, so the two parses are compared with each other and not with value.
        for (const QByteArray &text :
             { QByteArray::number(value, 'g', 17), QByteArray::number(value, 'e', 16),
               QByteArray::number(value, 'g', 6) }) {
            double fromBytes = 0;
            double fromText = 0;
            const bool bytesOk
                = ReplyParsing::toNumber(text.constBegin(), text.constEnd(), &fromBytes);
            const bool textOk
                = ReplyParsing::toNumber(QString::fromLatin1(text).midRef(0), &fromText);
            QCOMPARE(bytesOk, textOk);
            QVERIFY2(!textOk || sameNumber(fromBytes, fromText), text.constData());
        }
    }
}

void TestReplyParsing::replyAsBytesAsText_data()
{
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("list with line feed") << QByteArray("1e9,2e9,3e9\n");
    QTest::newRow("pairs") << QByteArray("0.6,0.8,0.03,-0.04\n");
    QTest::newRow("blanks around fields") << QByteArray(" 1 , 2 ,3\r\n");
    // This and the next rows hold fields that are not numbers, to see that both versions report
    // the same failing position.
    QTest::newRow("empty field in the middle") << QByteArray("1,,3\n");
    QTest::newRow("text in the middle") << QByteArray("1,2,ERR,4\n");
    QTest::newRow("trailing comma") << QByteArray("1,2,\n");
    QTest::newRow("only a line feed") << QByteArray("\n");
    QTest::newRow("empty") << QByteArray();
}

void TestReplyParsing::replyAsBytesAsText()
{
    QFETCH(QByteArray, reply);

    const Parsed fromBytes = parse(reply);
    const Parsed fromText = parse(QString::fromUtf8(reply));
    QCOMPARE(ReplyParsing::fieldCount(reply), ReplyParsing::fieldCount(QString::fromUtf8(reply)));
    QCOMPARE(fromBytes.failedField, fromText.failedField);
    // Also compared when a field fails: for 1,2,ERR,4 both versions must have handed over the same
    // numbers.
    QCOMPARE(fromBytes.values, fromText.values);
}

QTEST_APPLESS_MAIN(TestReplyParsing)

#include "tst_replyparsing.moc"
