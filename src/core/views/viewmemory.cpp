// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/viewmemory.h"

#include "core/settings/settings.h"

#include <QRegularExpression>

namespace {

QString group(const QString &kind)
{
    // Keys keep to letters: a kind's spaces would be escaped differently by each format.
    return QStringLiteral("views/") + QString(kind).remove(QLatin1Char(' ')).toLower();
}

} // namespace

namespace ViewMemory {

QString termKind(const QString &termName)
{
    static const QRegularExpression port(QStringLiteral("\\s+Port\\s+\\d+$"));
    static const QRegularExpression direction(QStringLiteral("^(Forward|Reverse)\\s+"));
    return QString(termName).remove(port).remove(direction).trimmed();
}

ViewSettings load(const QString &kind)
{
    Settings settings;
    settings.beginGroup(group(kind));
    ViewSettings view;
    view.format = TraceFormats::fromKey(settings.value(QStringLiteral("format")).toString())
                      .value_or(TraceFormat::LogMagnitude);
    view.electricalDelaySeconds = settings.value(QStringLiteral("delay"), 0.0).toDouble();
    view.phaseOffsetDegrees = settings.value(QStringLiteral("phaseOffset"), 0.0).toDouble();
    view.aperture.unit = settings.value(QStringLiteral("apertureUnit")).toString()
            == QLatin1String("hertz")
        ? DelayAperture::Unit::Hertz
        : DelayAperture::Unit::PercentOfSpan;
    view.aperture.value = settings.value(QStringLiteral("aperture"), 1.0).toDouble();
    view.referenceOhms = settings.value(QStringLiteral("referenceOhms"), 50.0).toDouble();
    view.velocityFactor = settings.value(QStringLiteral("velocityFactor"), 1.0).toDouble();
    return view;
}

void save(const QString &kind, const ViewSettings &view)
{
    Settings settings;
    settings.beginGroup(group(kind));
    settings.setValue(QStringLiteral("format"), TraceFormats::key(view.format));
    settings.setValue(QStringLiteral("delay"), view.electricalDelaySeconds);
    settings.setValue(QStringLiteral("phaseOffset"), view.phaseOffsetDegrees);
    settings.setValue(QStringLiteral("apertureUnit"),
                      view.aperture.unit == DelayAperture::Unit::Hertz ? QStringLiteral("hertz")
                                                                       : QStringLiteral("percent"));
    settings.setValue(QStringLiteral("aperture"), view.aperture.value);
    settings.setValue(QStringLiteral("referenceOhms"), view.referenceOhms);
    settings.setValue(QStringLiteral("velocityFactor"), view.velocityFactor);
}

} // namespace ViewMemory
