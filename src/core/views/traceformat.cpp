// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/traceformat.h"

#include <QCoreApplication>

namespace {

// Keeps the fixed texts of the trace formats in one table and answers lookups from it. textOf()
// finds the row of a format, and name(), key(), valueAxisTitle() and unit() each take one column
// of it; fromKey() searches the other way and all() lists the formats in table order. Names and
// axis titles go through the translator at each call, while keys and units are returned as they
// stand. Whether a format lies on the complex plane or draws magnitude limits is decided outside
// the table, so a new format needs a look there too.
struct FormatText
{
    TraceFormat format;
    const char *key;
    const char *name;
    const char *axisTitle;
    // Empty for a format without a unit; deltaText() then leaves out the unit and shows four
    // decimals.
    const char *unit;
};

// One row per format, so that a new format cannot get a name without a key or a unit.
const FormatText Texts[] = {
    { TraceFormat::LogMagnitude, "logmag", QT_TRANSLATE_NOOP("TraceFormat", "Log magnitude"),
      QT_TRANSLATE_NOOP("TraceFormat", "Magnitude (dB)"), "dB" },
    { TraceFormat::LinearMagnitude, "linmag",
      QT_TRANSLATE_NOOP("TraceFormat", "Linear magnitude"),
      QT_TRANSLATE_NOOP("TraceFormat", "Magnitude"), "" },
    { TraceFormat::Phase, "phase", QT_TRANSLATE_NOOP("TraceFormat", "Phase"),
      QT_TRANSLATE_NOOP("TraceFormat", "Phase (deg)"), "deg" },
    { TraceFormat::UnwrappedPhase, "unwrapped",
      QT_TRANSLATE_NOOP("TraceFormat", "Unwrapped phase"),
      QT_TRANSLATE_NOOP("TraceFormat", "Unwrapped phase (deg)"), "deg" },
    { TraceFormat::GroupDelay, "delay", QT_TRANSLATE_NOOP("TraceFormat", "Group delay"),
      QT_TRANSLATE_NOOP("TraceFormat", "Group delay (ns)"), "ns" },
    { TraceFormat::Real, "real", QT_TRANSLATE_NOOP("TraceFormat", "Real"),
      QT_TRANSLATE_NOOP("TraceFormat", "Real part"), "" },
    { TraceFormat::Imaginary, "imaginary", QT_TRANSLATE_NOOP("TraceFormat", "Imaginary"),
      QT_TRANSLATE_NOOP("TraceFormat", "Imaginary part"), "" },
    { TraceFormat::Polar, "polar", QT_TRANSLATE_NOOP("TraceFormat", "Polar"),
      QT_TRANSLATE_NOOP("TraceFormat", "Imaginary part"), "" },
    { TraceFormat::Smith, "smith", QT_TRANSLATE_NOOP("TraceFormat", "Smith chart"),
      QT_TRANSLATE_NOOP("TraceFormat", "Imaginary part"), "" },
};

const FormatText &textOf(TraceFormat format)
{
    for (const FormatText &text : Texts) {
        if (text.format == format)
            return text;
    }
    // A format without a row gets the log magnitude texts, so the returned reference stays valid.
    return Texts[0];
}

QString translated(const char *text)
{
    // The context must be the one in the table's QT_TRANSLATE_NOOP marks, or no translation is
    // found and the source text is shown.
    return QCoreApplication::translate("TraceFormat", text);
}

} // namespace

namespace TraceFormats {

const QVector<TraceFormat> &all()
{
    // Built from the table on the first call and kept until the program ends, so callers may hold
    // on to the reference.
    static const QVector<TraceFormat> formats = [] {
        QVector<TraceFormat> list;
        for (const FormatText &text : Texts)
            list.append(text.format);
        return list;
    }();
    return formats;
}

QString name(TraceFormat format)
{
    return translated(textOf(format).name);
}

QString key(TraceFormat format)
{
    return QLatin1String(textOf(format).key);
}

std::optional<TraceFormat> fromKey(const QString &key)
{
    for (const FormatText &text : Texts) {
        // The match is exact and case-sensitive: "logmag" is found, "LogMag" gives nullopt.
        if (key == QLatin1String(text.key))
            return text.format;
    }
    return std::nullopt;
}

QString valueAxisTitle(TraceFormat format)
{
    return translated(textOf(format).axisTitle);
}

QString unit(TraceFormat format)
{
    return QLatin1String(textOf(format).unit);
}

bool isComplexPlane(TraceFormat format)
{
    return format == TraceFormat::Polar || format == TraceFormat::Smith;
}

bool drawsMagnitudeLimits(TraceFormat format)
{
    // Asking isComplexPlane() means that a format added there counts here as well. The phase,
    // delay, real and imaginary formats give false.
    return format == TraceFormat::LogMagnitude || format == TraceFormat::LinearMagnitude
        || isComplexPlane(format);
}

} // namespace TraceFormats
