// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/touchstonewriter.h"

#include "core/files/numberformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace TouchstoneWriter {

namespace {

// Writes a reading as one Touchstone file per term. save() gets the text from format() and the
// name from fileName(), and keeps a QSaveFile open for each term until the last one is written; a
// second loop then commits them in order. A term without fitting data, a failed open or a short
// write returns before the first commit, and destroying the uncommitted files discards their
// temporary data.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// An empty value still gives a line: "Serial number: " is trimmed and comes out as "! Serial
// number:".
void appendComment(QByteArray &out, const QString &label, const QString &value)
{
    // A comment ends at its line: a line break inside a value would start a data line.
    QString text = label + value;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += "! " + text.trimmed().toUtf8() + '\n';
}

} // namespace

// The index counts from zero and the name from one, padded to two digits, so index 0 gives "01"
// and index 11 gives "12".
QString fileName(const TermReading &term)
{
    QString slug = term.name.toLower();
    slug.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("%1-%2.s1p")
        .arg(term.catalogueIndex + 1, 2, 10, QLatin1Char('0'))
        .arg(slug);
}

QByteArray format(const TermReading &term, const ErrorTermReading &reading,
                  const InstrumentIdentity &identity)
{
    const QVector<double> &hertz = term.data.frequenciesHz;
    const QVector<QPointF> &values = term.data.complexValues;
    // Each data line pairs a frequency with a value by index, so unequal lengths are refused
    // rather than cut to the shorter one.
    if (hertz.isEmpty() || hertz.size() != values.size())
        return {};

    QByteArray out;
    out.reserve(hertz.size() * 60 + 512);
    appendComment(out, QString(), term.name);
    appendComment(out, QStringLiteral("Maker: "), identity.maker);
    appendComment(out, QStringLiteral("Model: "), identity.model);
    appendComment(out, QStringLiteral("Serial number: "), identity.serial);
    appendComment(out, QStringLiteral("Software: "), identity.software);
    appendComment(out, QStringLiteral("Calibration: "), reading.calibrationState);
    // In UTC, so the text does not depend on the computer's time zone.
    appendComment(out, QStringLiteral("Read: "), reading.takenAt.toUTC().toString(Qt::ISODate));
    out += "# Hz S RI R 50\n";
    for (int i = 0; i < hertz.size(); ++i) {
        NumberFormat::appendExact(out, hertz.at(i));
        out += ' ';
        NumberFormat::appendExact(out, values.at(i).x());
        out += ' ';
        NumberFormat::appendExact(out, values.at(i).y());
        out += '\n';
    }
    return out;
}

SaveResult save(const QString &folder, const ErrorTermReading &reading,
                const InstrumentIdentity &identity, QStringList *written,
                const std::function<void(int)> &progress)
{
    if (reading.terms.isEmpty())
        return SaveResult::nothingToSave();
    if (!QDir().mkpath(folder))
        return { false, tr("The folder \"%1\" could not be made.").arg(folder), true };

    // Every file is written before any is committed, so that a failure leaves the folder as
    // it was as far as it can.
    const QDir dir(folder);
    // A QSaveFile can be neither copied nor moved, hence the pointers.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (int i = 0; i < reading.terms.size(); ++i) {
        const TermReading &term = reading.terms.at(i);
        const QByteArray text = format(term, reading, identity);
        if (text.isEmpty())
            return { false, tr("%1 has no data that fits the sweep.").arg(term.name) };
        auto file = std::make_unique<QSaveFile>(dir.filePath(fileName(term)));
        if (!file->open(QIODevice::WriteOnly))
            return SaveResult::notOpened(*file);
        if (file->write(text) != text.size())
            return { false, tr("The file could not be written: %1").arg(file->errorString()) };
        files.push_back(std::move(file));
        if (progress)
            progress(i);
    }
    // A commit that fails ends the loop. The files committed before it stay replaced, and
    // `written` lists just those.
    for (const auto &file : files) {
        const SaveResult committed = SaveResult::commit(*file);
        if (!committed.ok)
            return committed;
        if (written)
            written->append(file->fileName());
    }
    return { true, {} };
}

} // namespace TouchstoneWriter
