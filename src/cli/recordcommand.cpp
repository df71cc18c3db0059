// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/recordcommand.h"

#include "cli/appliedprofile.h"
#include "cli/readingof.h"
#include "cli/storeoption.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace RecordCommand {

// Runs the command in two phases: what the user typed is checked first, then the instruments are
// read in parallel and their results stored one after another. run() leads: parse() gives the
// Options, targets() turns hosts into addresses, readSideBySide() fills one TermsRead per target,
// and storeOne() makes an Outcome of each. Targets and reads share the same index, which ties a
// result to its instrument and keeps the output in the order given. The store is opened once,
// after the reads, and used from the calling thread alone. One instrument's failure does not stop
// the others.
const char HelpText[] = R"(Usage: error-terms record --host HOST [--host HOST...] [--hosts-file FILE]
                          [--port PORT] [--store STORE] [--profile FILE|default]
                          [--timeout SECONDS]

Reads the error terms of each instrument and stores the reading in the history. The
instruments are read side by side, one session each. A calibration that is bit for bit
the instrument's latest stored reading is not stored again.

  --host HOST         an analyzer's host name or address, or a VISA socket resource
                      such as TCPIP0::192.168.1.5::5025::SOCKET; give --host again
                      for more instruments
  --hosts-file FILE   one instrument per line; empty lines and lines starting with #
                      are skipped
  --port PORT         the SCPI server's TCP port (default 5025)
  --store STORE       sqlite:PATH or postgresql://[user@]host[:port]/dbname[?sslmode=...]
                      (default: ERRORTERMS_STORE, else the window's setting, else a file
                      in the user's application-data folder)
  --profile FILE      keep the verdict of this limit profile with the reading
  --timeout SECONDS   how long to wait for the connection and each reply (default 5)

Prints "stored reading ID" or "unchanged since reading ID" for each instrument, after its
address when there is more than one. Exit status: 0 when every instrument was read and
stored, else the code (see error-terms --help) of the first instrument, in the order
given, that failed; a store that cannot be written is 74.
)";

namespace {

struct Options
{
    QStringList hosts;
    quint16 port = 5025;
    int timeoutMs = 5000;
    QString store;
    QString profile;
    bool help = false;
};

struct Target
{
    // Host and port as the parsed address gives them, not as typed; run() puts it before each line
    // when there are several targets.
    QString name;
    InstrumentAddress address;
};

// An unreadable file and a file without hosts both give an empty list; only the first sets
// `error`, so the caller has to look there to tell them apart.
QStringList hostsFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    QStringList hosts;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Trimming also lets an indented # start a comment line. A # further along stays part of
        // the host.
        const QString host = line.trimmed();
        if (!host.isEmpty() && !host.startsWith(QLatin1Char('#')))
            hosts.append(host);
    }
    return hosts;
}

// Reads the port and the time-out; false with `error` set when either is wrong.
bool readNumbers(const QCommandLineParser &parser, Options *options, QString *error)
{
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        // The range is checked before the narrowing below, where 70000 would wrap to 4464. Text
        // that is no number fails through `ok`.
        if (!ok || port == 0 || port > 65535) {
            *error = QStringLiteral("--port must be between 1 and 65535");
            return false;
        }
        options->port = quint16(port);
    }
    if (parser.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("timeout")).toDouble(&ok);
        // The negated comparison refuses NaN as well, since NaN > 0 is false. The upper limit
        // keeps the product below well inside an int: 3600 s are 3600000 ms.
        if (!ok || !(seconds > 0) || seconds > 3600) {
            *error = QStringLiteral("--timeout must be a number of seconds above 0");
            return false;
        }
        // 2.5 gives 2500. A value such as 0.0004 truncates to 0 and is raised to 1, so the
        // time-out stays positive.
        options->timeoutMs = qMax(1, int(seconds * 1000));
    }
    return true;
}

// `error` must be empty on entry, because it is tested further down as the sign that the hosts
// file could not be read.
std::optional<Options> parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    // Makes -host mean the same as --host; by default Qt would take it for the compacted short
    // options -h, -o, -s and -t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({ { { "h", "help" }, QString() },
                        { "host", QString(), "HOST" },
                        { "hosts-file", QString(), "FILE" },
                        { "port", QString(), "PORT" },
                        { "timeout", QString(), "SECONDS" },
                        { "store", QString(), "STORE" },
                        { "profile", QString(), "FILE" } });
    // parse() hands errors back, where process() would print them and end the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    Options options;
    options.help = parser.isSet(QStringLiteral("help"));
    // The parser takes "record" for the program's name.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    options.hosts = parser.values(QStringLiteral("host"));
    // Hosts from the file come after those of --host, wherever the options stood on the command
    // line. That order decides which failure gives the exit status.
    if (parser.isSet(QStringLiteral("hosts-file")))
        options.hosts += hostsFromFile(parser.value(QStringLiteral("hosts-file")), error);
    options.store = parser.value(QStringLiteral("store"));
    options.profile = parser.value(QStringLiteral("profile"));
    // Testing `error` first keeps readNumbers() from replacing the message about the hosts file.
    if (!error->isEmpty() || !readNumbers(parser, &options, error))
        return std::nullopt;
    if (options.hosts.isEmpty() && !options.help) {
        *error = QStringLiteral("record needs --host or --hosts-file");
        return std::nullopt;
    }
    return options;
}

// All or nothing: the first host that gives no address ends the command before a connection is
// made. Duplicates are kept, so a host named twice is read twice.
std::optional<QVector<Target>> targets(const Options &options, Failure *failure)
{
    QVector<Target> found;
    for (const QString &host : options.hosts) {
        const auto address = InstrumentSession::address({ host, options.port, options.timeoutMs },
                                                        failure);
        if (!address)
            return std::nullopt;
        found.append({ QStringLiteral("%1:%2").arg(address->host).arg(address->port), *address });
    }
    return found;
}

// One session per instrument, each in a thread of its own, so that the run takes about as
// long as the slowest instrument. A single instrument reports its progress as export does.
QVector<TermsRead> readSideBySide(const QVector<Target> &targets, int timeoutMs,
                                  QTextStream &errors)
{
    // The vector has its full size and a single owner before a thread starts, so reads[i] neither
    // reallocates nor detaches, and each thread writes to an element of its own.
    QVector<TermsRead> reads(targets.size());
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < targets.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it. The captures by reference
        // hold because this function waits for all threads before it returns.
        threads.emplace_back(QThread::create([&, i] {
            // A QTextStream must not be shared between threads, so with several instruments each
            // thread writes its progress to a string of its own, which is dropped.
            QString discarded;
            QTextStream quiet(&discarded);
            Progress progress(targets.size() == 1 ? errors : quiet, false);
            reads[i] = InstrumentSession::readTerms(targets.at(i).address, timeoutMs, progress);
        }));
        threads.back()->start();
    }
    // A QThread must not be destroyed while it runs, and the reads are complete only after the
    // last wait.
    for (auto &thread : threads)
        thread->wait();
    return reads;
}

// How one instrument's turn ended: its exit code, and the line that says so, which goes to
// standard output when the reading was stored.
struct Outcome
{
    int code = ExitCode::Ok;
    QString text;
    // Chooses the output stream, not the exit status: it is also true for an unchanged reading,
    // and for one with terms left out, whose code is not Ok.
    bool stored = false;
};

// The instrument's own failure is reported before the store's, so an instrument that could not be
// read keeps its own code even when the store did not open either.
Outcome storeOne(StoreOption::Opened &opened, const Target &target, const TermsRead &read,
                 const std::optional<ChosenProfile> &profile)
{
    if (read.failure)
        return { read.failure.code, read.failure.message };
    if (!opened.store)
        return { opened.failure.code, QStringLiteral("not stored: ") + opened.failure.message };
    const Reading reading = readingOf(read);
    // The profile is applied before record(), since the verdict is handed over together with the
    // reading.
    const auto applied = profile ? std::optional<AppliedProfile>(AppliedProfiles::apply(*profile, reading))
                                 : std::nullopt;
    StoreError error;
    const auto result = opened.store->record(
        reading, StoreOption::context(target.address, QStringLiteral("record")), applied, &error);
    if (!result)
        return { StoreOption::exitCode(error), QStringLiteral("not stored: ") + error.message };
    const QString stored = result->stored
        ? QStringLiteral("stored reading %1").arg(result->readingId)
        : QStringLiteral("unchanged since reading %1").arg(result->readingId);
    // The reading is kept; a script still learns that some of its terms were not numbers.
    if (const Failure leftOut = InstrumentSession::leftOut(read.reading); leftOut)
        return { leftOut.code, stored + QStringLiteral(" (") + leftOut.message + QLatin1Char(')'), true };
    return { ExitCode::Ok, stored, true };
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &errors)
{
    QString error;
    const auto options = parse(arguments, &error);
    if (!options)
        return InstrumentSession::report(errors, { ExitCode::Usage, error });
    if (options->help) {
        out << HelpText;
        return ExitCode::Ok;
    }
    Failure refused;
    const auto found = targets(*options, &refused);
    if (!found)
        return InstrumentSession::report(errors, refused);
    std::optional<ChosenProfile> profile;
    // The assignment runs only when a profile was named; without one `profile` stays empty and
    // storeOne() records no verdict.
    if (!options->profile.isEmpty() && !(profile = AppliedProfiles::load(options->profile, &error)))
        return InstrumentSession::report(errors, { ExitCode::Usage, error });
    // Parsed here only to refuse a bad address before the instruments are asked anything;
    // StoreOption::open() parses the same text again.
    const AddressResult address = StoreAddresses::parse(StoreOption::chosenText(options->store));
    if (!address.address)
        return InstrumentSession::report(errors, { ExitCode::Usage, address.error });

    const QVector<TermsRead> reads = readSideBySide(*found, options->timeoutMs, errors);
    // A failed open does not end the run: storeOne() gives its message and code for each
    // instrument that was read.
    StoreOption::Opened opened = StoreOption::open(options->store, StoreDatabase::Missing::Create);
    int code = ExitCode::Ok;
    for (int i = 0; i < found->size(); ++i) {
        const Outcome outcome = storeOne(opened, found->at(i), reads.at(i), profile);
        const QString prefix = found->size() > 1 ? found->at(i).name + QStringLiteral(": ")
                                                 : QStringLiteral("error-terms: ");
        if (outcome.stored)
            out << (found->size() > 1 ? prefix : QString()) << outcome.text << Qt::endl;
        else
            errors << prefix << outcome.text << Qt::endl;
        // The first failure stays: codes 0, 65 and 74 in that order give 65.
        if (code == ExitCode::Ok)
            code = outcome.code;
    }
    return code;
}

} // namespace RecordCommand
