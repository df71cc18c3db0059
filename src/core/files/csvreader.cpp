// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/csvreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <charconv>

namespace CsvReader {

namespace {

// Parses blocks of a name line, this exact header and the points, in one forward pass in which
// empty lines separate the blocks. parse() moves a single index through the lines, and the
// messages take their line numbers from it. The first problem ends the pass through refuse(),
// which returns no terms, not even those of earlier blocks. read() wraps parse() and puts the
// file's name before its message.
const QByteArray Header = QByteArrayLiteral("Frequency (MHz),FDATA (dB),,Real,Imaginary");
constexpr int FieldsPerPoint = 5;

QString tr(const char *text)
{
    return QCoreApplication::translate("CsvReader", text);
}

CsvReadResult refuse(int line, const QString &message)
{
    return { false, {}, tr("line %1: %2").arg(line).arg(message) };
}

// C-locale numbers, including the "nan", "inf" and "-inf" that the writer uses.
bool toNumber(const QByteArray &field, double *value)
{
    const char *end = field.constData() + field.size();
    // from_chars ignores the locale and skips no leading blanks. It stops at the first character
    // that does not fit, so "1.5x" is refused by the comparison with `end`, and "1e999" by its
    // range error.
    const auto result = std::from_chars(field.constData(), end, *value);
    return !field.isEmpty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

CsvReadResult parse(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // The writer ends the file with a line feed; text mode may have put a CR before each.
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }

    CsvReadResult result;
    int index = 0;
    const auto lineNumber = [&index] { return index + 1; };
    while (index < lines.size()) {
        if (lines.at(index).isEmpty()) {
            ++index;
            continue;
        }
        CsvTerm term;
        term.name = QString::fromUtf8(lines.at(index));
        const int nameLine = lineNumber();
        for (const CsvTerm &earlier : qAsConst(result.terms)) {
            if (earlier.name == term.name)
                return refuse(nameLine, tr("the term \"%1\" appears a second time").arg(term.name));
        }
        ++index;
        // The name may be the last line of the text, so the bound is tested before at().
        if (index >= lines.size() || lines.at(index) != Header)
            return refuse(lineNumber(),
                          tr("the header line of an error-terms CSV file was expected after "
                             "the term's name \"%1\"")
                              .arg(term.name));
        ++index;
        // The empty line that ends a block is left for the outer loop to skip.
        for (; index < lines.size() && !lines.at(index).isEmpty(); ++index) {
            const QList<QByteArray> fields = lines.at(index).split(',');
            double frequencyMHz = 0;
            double real = 0;
            double imaginary = 0;
            // The count comes first because at(3) and at(4) need it. The dB field and the empty
            // one are counted, but their content is not examined.
            if (fields.size() != FieldsPerPoint || !toNumber(fields.at(0), &frequencyMHz)
                || !toNumber(fields.at(3), &real) || !toNumber(fields.at(4), &imaginary))
                return refuse(lineNumber(),
                              tr("a point is five fields: frequency in MHz, dB, an empty "
                                 "field, real and imaginary part"));
            // Equal neighbours pass: 10, 10, 20 is accepted, while 10, 9 is refused at the second
            // point.
            if (!term.data.frequenciesMHz.isEmpty()
                && frequencyMHz < term.data.frequenciesMHz.last())
                return refuse(lineNumber(),
                              tr("the frequencies of \"%1\" do not ascend").arg(term.name));
            term.data.frequenciesMHz.append(frequencyMHz);
            term.data.complexValues.append(QPointF(real, imaginary));
            term.data.valuesDb.append(magnitudeDb(real, imaginary));
        }
        // Also guards first() and last() below, which need a list that is not empty.
        if (term.data.frequenciesMHz.isEmpty())
            return refuse(lineNumber(), tr("the term \"%1\" has no points").arg(term.name));
        term.data.startMHz = term.data.frequenciesMHz.first();
        term.data.stopMHz = term.data.frequenciesMHz.last();
        result.terms.append(term);
    }
    if (result.terms.isEmpty())
        return { false, {}, tr("the file holds no error terms") };
    result.ok = true;
    return result;
}

CsvReadResult read(const QString &fileName)
{
    QFile file(fileName);
    // Opened without text mode, so carriage returns reach parse(), which removes one from the end
    // of each line.
    if (!file.open(QIODevice::ReadOnly))
        return { false, {}, QStringLiteral("%1: %2").arg(fileName, file.errorString()) };
    CsvReadResult result = parse(file.readAll());
    if (!result.ok)
        result.error = QStringLiteral("%1: %2").arg(fileName, result.error);
    return result;
}

} // namespace CsvReader
