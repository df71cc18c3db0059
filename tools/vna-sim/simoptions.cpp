// SPDX-License-Identifier: GPL-3.0-or-later
#include "simoptions.h"

#include "termmodel.h"

#include <QCommandLineParser>

#include <cmath>
#include <limits>

namespace SimOptions {

namespace {

// Declares the command line and turns it into a SimConfig. addTo() must run before the parser
// processes the arguments, and read() after it; both use the names below, so an option is spelled
// in one place. read() changes only what was given on the command line and otherwise keeps what
// the caller's config holds. It stops at the first bad value with a message and false, and by then
// earlier options may already have been written to the config.
const QString port = QStringLiteral("port");
const QString manufacturer = QStringLiteral("manufacturer");
const QString model = QStringLiteral("model");
const QString serial = QStringLiteral("serial");
const QString version = QStringLiteral("version");
const QString temperature = QStringLiteral("temperature");
const QString start = QStringLiteral("start");
const QString stop = QStringLiteral("stop");
const QString points = QStringLiteral("points");
const QString bandwidth = QStringLiteral("bandwidth");
const QString calKit = QStringLiteral("cal-kit");
const QString cal = QStringLiteral("cal");
const QString calReply = QStringLiteral("cal-reply");
const QString latency = QStringLiteral("latency");
const QString chunk = QStringLiteral("chunk");
const QString chunkGap = QStringLiteral("chunk-gap");
const QString nul = QStringLiteral("nul");
const QString badField = QStringLiteral("bad-field");
const QString badFieldIn = QStringLiteral("bad-field-in");
const QString noReply = QStringLiteral("no-reply");
const QString closeAfter = QStringLiteral("close-after");
const QString termGain = QStringLiteral("term-gain");

// 17 significant digits are enough for any double to read back unchanged, and 'g' drops trailing
// zeros: 100e6 becomes "100000000", 35.5 stays "35.5".
QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Reads option `name` into `value` when it was given; false with a message when it is not a
// whole number in [low, high].
bool readInt(const QCommandLineParser &parser, const QString &name, int low, int high, int *value,
             QString *error)
{
    // An option left out counts as success and leaves the caller's value alone.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int given = parser.value(name).toInt(&ok);
    // toInt() clears ok for text such as "1.5" or "", and for numbers too large for an int, so
    // overflow ends in the same message.
    if (!ok || given < low || given > high) {
        *error = QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                     .arg(name)
                     .arg(low)
                     .arg(high)
                     .arg(parser.value(name));
        return false;
    }
    *value = given;
    return true;
}

// Works like readInt() for frequencies and bandwidth: unset keeps the value, and a bad number
// leaves it untouched.
bool readPositive(const QCommandLineParser &parser, const QString &name, double *value,
                  QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double given = parser.value(name).toDouble(&ok);
    // The finite test is needed besides the comparison: infinity is above 0, and NaN compares
    // false with everything, so both would pass "given <= 0".
    if (!ok || !std::isfinite(given) || given <= 0) {
        *error = QStringLiteral("--%1 takes a number above 0, not \"%2\"")
                     .arg(name, parser.value(name));
        return false;
    }
    *value = given;
    return true;
}

// "TERM=DB" pairs, each term a place in the model and each gain a finite number.
bool readTermGains(const QCommandLineParser &parser, SimConfig *config, QString *error)
{
    // The option may be repeated. Pairs are taken in the order given, and a later pair for the
    // same term replaces the earlier one.
    for (const QString &given : parser.values(termGain)) {
        const int equals = given.indexOf(QLatin1Char('='));
        bool termOk = false;
        bool gainOk = false;
        const int term = given.left(equals).toInt(&termOk);
        const double gain = given.mid(equals + 1).toDouble(&gainOk);
        // "0=6" gives term 0 and gain 6. Without an equals sign the index is -1, and both left()
        // and mid() then return the whole text, so "5" would pass as term 5 with 5 dB; the test
        // for equals < 0 stops that.
        if (equals < 0 || !termOk || !gainOk || term < 0 || term >= TermModel::termCount || !std::isfinite(gain)) {
            *error = QStringLiteral("--term-gain takes TERM=DB with TERM from 0 to 11, not \"%1\"")
                         .arg(given);
            return false;
        }
        config->termGainDb.insert(term, gain);
    }
    return true;
}

} // namespace

void addTo(QCommandLineParser &parser)
{
    // The help text takes its defaults from a fresh SimConfig, so the two cannot drift apart.
    const SimConfig defaults;
    // Puts the default into the description as well as into the option: "Start frequency in Hz.
    // Default: 100000000." The two-argument arg() fills both places in one pass, so a percent sign
    // in a description is not taken for a placeholder.
    const auto option = [](const QString &name, const QString &description,
                           const QString &valueName, const QString &defaultValue) {
        return QCommandLineOption(name,
                                  QStringLiteral("%1 Default: %2.").arg(description, defaultValue),
                                  valueName, defaultValue);
    };
    const QString text = QStringLiteral("TEXT");
    const QString hertz = QStringLiteral("HZ");
    const QString ms = QStringLiteral("MS");
    const QString count = QStringLiteral("N");

    // Entries in plain braces have no default to show: they are off, unset or an empty list until
    // given. Those without a value name, nul and badField, are plain switches.
    parser.addOptions({
        option(port, QStringLiteral("TCP port on 127.0.0.1; 0 picks a free one."), count,
               QString::number(defaults.port)),
        option(manufacturer, QStringLiteral("First field of the identity."), text,
               defaults.manufacturer),
        option(model, QStringLiteral("Model field of the identity."), text, defaults.model),
        option(serial, QStringLiteral("Serial number field of the identity."), text,
               defaults.serial),
        option(version, QStringLiteral("Software version field of the identity."), text,
               defaults.version),
        option(temperature, QStringLiteral("Temperature in degrees Celsius."), QStringLiteral("C"),
               number(defaults.temperatureC)),
        option(start, QStringLiteral("Start frequency in Hz."), hertz, number(defaults.startHz)),
        option(stop, QStringLiteral("Stop frequency in Hz."), hertz, number(defaults.stopHz)),
        option(points,
               QStringLiteral("Sweep points, %1 to %2.")
                   .arg(SimConfig::minPoints)
                   .arg(SimConfig::maxPoints),
               count, QString::number(defaults.points)),
        option(bandwidth, QStringLiteral("IF bandwidth in Hz."), hertz,
               number(defaults.ifBandwidthHz)),
        option(calKit, QStringLiteral("Calibration kit label."), text, defaults.calKitLabel),
        option(cal, QStringLiteral("Calibration: OFF, F1 (one-port), OP (one-path) or F2 (full)."),
               QStringLiteral("KIND"), calKindName(defaults.cal)),
        { calReply,
          QStringLiteral("Answer the calibration query with this text, whatever the calibration."),
          text },
        option(latency, QStringLiteral("Delay before each reply."), ms,
               QString::number(defaults.latencyMs)),
        { chunk, QStringLiteral("Send each reply in pieces of at most this size."),
          QStringLiteral("BYTES") },
        option(chunkGap, QStringLiteral("Pause between the pieces of a reply."), ms,
               QString::number(defaults.chunkGapMs)),
        { nul, QStringLiteral("End the first piece of each reply with a zero byte and junk.") },
        { badField,
          QStringLiteral("Replace a field in the middle of each number list with \"ERR\".") },
        { badFieldIn,
          QStringLiteral("The same for the reply to this exact command only (repeatable)."),
          QStringLiteral("CMD") },
        { noReply, QStringLiteral("Never answer this exact command (repeatable)."),
          QStringLiteral("CMD") },
        { closeAfter,
          QStringLiteral("Close a connection when it has sent N commands, leaving the Nth "
                         "unanswered."),
          count },
        { termGain,
          QStringLiteral("Multiply every value of a term (0 to 11, in the order of the term "
                         "queries) by a gain: \"0=6\" makes term 0 6 dB larger (repeatable)."),
          QStringLiteral("TERM=DB") },
    });
}

bool read(const QCommandLineParser &parser, SimConfig *config, QString *error)
{
    // For options whose only upper limit is what an int can hold.
    const int intMax = std::numeric_limits<int>::max();
    // The port goes through an int because readInt() writes to one; the limit of 65535 makes the
    // cast to quint16 below lossless.
    int portNumber = config->port;
    if (!readInt(parser, port, 0, 65535, &portNumber, error))
        return false;
    config->port = quint16(portNumber);

    // isSet() is false for an option that merely has a default, so a value already in the config
    // survives. Texts are taken as given, including empty ones.
    if (parser.isSet(manufacturer))
        config->manufacturer = parser.value(manufacturer);
    if (parser.isSet(model))
        config->model = parser.value(model);
    if (parser.isSet(serial))
        config->serial = parser.value(serial);
    if (parser.isSet(version))
        config->version = parser.value(version);
    if (parser.isSet(calKit))
        config->calKitLabel = parser.value(calKit);

    // Read by hand because zero and negative temperatures are valid, which readPositive() would
    // refuse.
    if (parser.isSet(temperature)) {
        bool ok = false;
        config->temperatureC = parser.value(temperature).toDouble(&ok);
        if (!ok || !std::isfinite(config->temperatureC)) {
            *error = QStringLiteral("--temperature takes a number, not \"%1\"")
                         .arg(parser.value(temperature));
            return false;
        }
    }

    // The chain stops at the first failure, so the message belongs to the first bad option.
    if (!readPositive(parser, start, &config->startHz, error)
        || !readPositive(parser, stop, &config->stopHz, error)
        || !readPositive(parser, bandwidth, &config->ifBandwidthHz, error))
        return false;
    // Can only be checked once both are known, since a single option may clash with the other's
    // default: --stop 50000000 alone fails against the default start of 100 MHz.
    if (config->startHz >= config->stopHz) {
        *error = QStringLiteral("the start frequency must lie below the stop frequency");
        return false;
    }
    if (!readInt(parser, points, SimConfig::minPoints, SimConfig::maxPoints, &config->points,
                 error))
        return false;

    if (parser.isSet(cal)) {
        const std::optional<CalKind> kind = calKindFromName(parser.value(cal));
        if (!kind) {
            *error = QStringLiteral("--cal takes OFF, F1, OP or F2, not \"%1\"")
                         .arg(parser.value(cal));
            return false;
        }
        config->cal = *kind;
    }
    // Giving the option sets the optional even when the text is empty, which differs from leaving
    // it out.
    if (parser.isSet(calReply))
        config->calReply = parser.value(calReply);

    // chunk and closeAfter start at 1 because 0 is their "off" value in SimConfig, reached by
    // leaving the option out. Latency and gap may be 0, which means no wait.
    if (!readInt(parser, latency, 0, intMax, &config->latencyMs, error)
        || !readInt(parser, chunk, 1, intMax, &config->chunkBytes, error)
        || !readInt(parser, chunkGap, 0, intMax, &config->chunkGapMs, error)
        || !readInt(parser, closeAfter, 1, intMax, &config->closeAfter, error))
        return false;

    // Switches can only turn a fault on; one already set in the config stays set. The two command
    // lists below are likewise added to, not replaced.
    config->nul = config->nul || parser.isSet(nul);
    config->badField = config->badField || parser.isSet(badField);
    config->badFieldIn += parser.values(badFieldIn);
    config->noReply += parser.values(noReply);
    // The last check, so its result is the result of the whole read.
    return readTermGains(parser, config, error);
}

} // namespace SimOptions
