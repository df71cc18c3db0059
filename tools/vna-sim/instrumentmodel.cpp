// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrumentmodel.h"

#include "numbertext.h"
#include "termmodel.h"

#include <cmath>

namespace {

// Answers commands by comparing their exact text, case included. handle() serves queries from the
// start-up configuration and from the four sweep values that reset() copies out of it; whatever is
// left over goes to applySetting(), which changes only those copies. That split lets *RST restore
// the start-up state. Replies end in a line feed, and an empty one stands for silence, which is
// also how unknown commands and refused values end.
const QString termQueryPrefix = QStringLiteral("SENS1:CORR:COEF:DATA? ");

QByteArray line(const QString &text)
{
    return text.toUtf8() + '\n';
}

QByteArray numberLine(double value)
{
    return numberText(value) + '\n';
}

QByteArray numberListLine(const QVector<double> &values)
{
    QByteArray text;
    text.reserve(values.size() * 12 + 1);
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.append(',');
        appendNumber(text, values[i]);
    }
    text.append('\n');
    return text;
}

// A set command's value: a plain finite number, nothing else on the line.
bool parseValue(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

InstrumentModel::InstrumentModel(const SimConfig &config)
{
    reset(config);
}

void InstrumentModel::reset(const SimConfig &config)
{
    m_config = config;
    m_startHz = config.startHz;
    m_stopHz = config.stopHz;
    // A config filled in code may ask for any count; a sweep needs at least its two end points.
    m_points = qBound(SimConfig::minPoints, config.points, SimConfig::maxPoints);
    m_ifBandwidthHz = config.ifBandwidthHz;
}

InstrumentModel::Reply InstrumentModel::handle(const QString &command)
{
    if (command == QLatin1String("*IDN?"))
        return { identity() };
    if (command == QLatin1String("*OPC?"))
        return { QByteArrayLiteral("1\n") };
    if (command == QLatin1String("*RST")) {
        // Goes back to the configuration last given to reset(), not to the defaults of SimConfig.
        reset(m_config);
        return {};
    }
    if (command == QLatin1String("SYST:TEMP:SENS?")
        || command == QLatin1String("SYST:TEMP:SENS? 1"))
        return { numberLine(m_config.temperatureC) };
    if (command == QLatin1String("SENS:FREQ:STAR?"))
        return { numberLine(m_startHz) };
    if (command == QLatin1String("SENS:FREQ:STOP?"))
        return { numberLine(m_stopHz) };
    if (command == QLatin1String("SENS:SWE:POIN?"))
        return { numberLine(m_points) };
    if (command == QLatin1String("SENS:BAND?"))
        return { numberLine(m_ifBandwidthHz) };
    if (command == QLatin1String("SENS:CORR:COLL:CKIT:LAB?"))
        return { line(m_config.calKitLabel) };
    if (command == QLatin1String("SENS:CORR:INF? 1,1"))
        return { calibrationInfo() };
    // The second member sets numericList, which marks the reply as a list of numbers for the
    // caller.
    if (command == QLatin1String("SENS1:FREQ:DATA?"))
        return { numberListLine(frequencies()), true };
    if (command.startsWith(termQueryPrefix)) {
        const int term = TermModel::termIndex(command.mid(termQueryPrefix.size()));
        if (term < 0)
            return {};
        // A term without an entry gets 0 dB, a factor of 1. The gain applies to amplitude: 20 dB
        // gives 10, 6 dB about 1.995.
        const double gainDb = m_config.termGainDb.value(term, 0);
        return { TermModel::termReply(term, frequencies(), std::pow(10, gainDb / 20)), true };
    }

    // Everything else is either a setting or unknown; neither is answered.
    const int blank = command.indexOf(QLatin1Char(' '));
    // "SENS:SWE:POIN 401" splits into the header "SENS:SWE:POIN" and the text "401". A command
    // with no blank, or with one in front, is dropped.
    if (blank > 0)
        applySetting(command.left(blank), command.mid(blank + 1));
    return {};
}

// Needs at least two points, or the division by m_points - 1 fails; reset() and applySetting()
// both keep to that. With 100 MHz to 8.5 GHz and 201 points the step is 8.4 GHz / 200 = 42 MHz.
QVector<double> InstrumentModel::frequencies() const
{
    QVector<double> list(m_points);
    const double span = m_stopHz - m_startHz;
    for (int i = 0; i < m_points; ++i)
        list[i] = m_startHz + span * i / (m_points - 1);
    // The division may miss the stop by a rounding step; the analyzer's last point is the stop.
    list.last() = m_stopHz;
    return list;
}

// A refused value leaves the state as it was, without any reply. Start and stop are each checked
// against the other's current value, so order matters: to get from 0.1-8.5 GHz to 9-10 GHz the
// stop must be sent first, since a start of 9 GHz is refused while the stop is 8.5 GHz.
void InstrumentModel::applySetting(const QString &header, const QString &text)
{
    double value = 0;
    if (!parseValue(text, &value))
        return;

    if (header == QLatin1String("SENS:FREQ:STAR")) {
        if (value <= 0 || value >= m_stopHz)
            return;
        m_startHz = value;
    }
    if (header == QLatin1String("SENS:FREQ:STOP")) {
        if (value <= 0 || value <= m_startHz)
            return;
        m_stopHz = value;
    }
    if (header == QLatin1String("SENS:SWE:POIN")) {
        // Fractions such as 401.5 are refused rather than rounded, and the range is checked before
        // the conversion to int.
        if (value != std::floor(value) || value < SimConfig::minPoints
            || value > SimConfig::maxPoints)
            return;
        m_points = int(value);
    }
    if (header == QLatin1String("SENS:BAND")) {
        if (value <= 0)
            return;
        m_ifBandwidthHz = value;
    }
}

QByteArray InstrumentModel::identity() const
{
    const QString separator = QStringLiteral(", ");
    return line(m_config.manufacturer + separator + m_config.model + separator + m_config.serial
                + separator + m_config.version);
}

QByteArray InstrumentModel::calibrationInfo() const
{
    // A fixed reply wins over the kind, even when its text is empty.
    if (m_config.calReply)
        return line(*m_config.calReply);
    switch (m_config.cal) {
    case CalKind::Off:
        return QByteArrayLiteral("CAL OFF\n");
    case CalKind::OnePort:
        return QByteArrayLiteral("CAL ON,F1,SOL\n");
    case CalKind::OnePath:
        return QByteArrayLiteral("CAL ON,OP,SOLR\n");
    case CalKind::FullTwoPort:
        return QByteArrayLiteral("CAL ON,F2,SOLT\n");
    }
    return QByteArray();
}
