// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/csvwriter.h"

#include "core/terms/termdata.h"
#include "core/files/numberformat.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace CsvWriter {

namespace {
// Lays out error terms as CSV text and writes them to one file. save() asks formatBlock() for the
// bytes of one block after another and passes them to a QSaveFile, which collects them in a
// temporary file until the commit at the end. An empty text from formatBlock() stands for a term
// without usable data and gives up the whole save, including the blocks already written.
constexpr char Header[] = "Frequency (MHz),FDATA (dB),,Real,Imaginary\n";
// Upper bound of one point's line, so a block is laid out in one allocation.
constexpr int LineReserve = 4 * 24 + 8;
} // namespace

QByteArray formatBlock(const CsvBlock &block)
{
    const TermData &data = *block.data;
    // An inconsistent term counts as zero points. The complex values are compared apart from that,
    // because the loop indexes them with the same i as the magnitudes.
    const int points = data.isConsistent() ? data.valuesDb.size() : 0;
    if (points == 0 || data.complexValues.size() < points)
        return {};

    QByteArray text;
    // The name is counted in UTF-16 units, not UTF-8 bytes, so this is an estimate; append() still
    // grows the array when needed.
    text.reserve(block.name.size() + int(sizeof Header) + points * LineReserve);
    text.append(block.name.toUtf8()).append('\n').append(Header);
    for (int i = 0; i < points; ++i) {
        NumberFormat::appendExact(text, data.frequenciesMHz.at(i));
        text.append(',');
        NumberFormat::appendGeneral(text, data.valuesDb.at(i));
        // The second comma leaves the third column empty, as the header does.
        text.append(",,");
        NumberFormat::appendExact(text, data.complexValues.at(i).x());
        text.append(',');
        NumberFormat::appendExact(text, data.complexValues.at(i).y());
        text.append('\n');
    }
    text.append('\n');
    return text;
}

SaveResult save(const QString &fileName, const QVector<CsvBlock> &blocks,
                const std::function<void(int)> &progress)
{
    // A file without a single term would look like a successful save of nothing.
    if (blocks.isEmpty())
        return SaveResult::nothingToSave();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return SaveResult::notOpened(file);

    for (int i = 0; i < blocks.size(); ++i) {
        const QByteArray text = formatBlock(blocks.at(i));
        if (text.isEmpty()) {
            // Drops the temporary file, so an existing target keeps its content.
            file.cancelWriting();
            return { false,
                     QCoreApplication::translate("MainWindow",
                                                 "The term \"%1\" has no data to save.")
                         .arg(blocks.at(i).name) };
        }
        if (file.write(text) != text.size())
            break; // the commit reports the write error
        if (progress)
            progress(i);
    }
    return SaveResult::commit(file);
}

} // namespace CsvWriter
