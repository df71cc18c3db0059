// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include "cli/checkcli.h"
#include "cli/exitcodes.h"
#include "cli/exportcommand.h"
#include "cli/historycommand.h"
#include "cli/recordcommand.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Turns the process's arguments into an exit status. They are first offered to runHistoryCommand,
// which takes record and history; anything else goes through parse, which hands back an action
// with its options, or an error text. Help, version and errors are answered without an application
// object. Export and check get one built to suit, and then runExport or runCheck does the work and
// supplies the status. Parsing has to come first, because the parsed options decide which kind of
// application object is built.
const char HelpText[] = R"(Usage: error-terms                 open the window
       error-terms export --host HOST [--port PORT] [--csv FILE] [--pdf FILE]
                          [--touchstone DIR] [--timeout SECONDS] [--store STORE|--no-store]
       error-terms check  --host HOST [--port PORT] [--profile FILE|default|waveguide|none]
                          [--reference FILE.csv] [--json FILE|-] [--timeout SECONDS]
                          [--store STORE|--no-store]
       error-terms record --host HOST [--host HOST...] [--store STORE]   (see record --help)
       error-terms history list|show|drift|note|exclude|delete ...     (see history --help)
       error-terms --help | --version

Reads the calibration error terms of a vector network analyzer over its SCPI socket
server without a window or a display: export writes them to files, check judges them.

Options of both:
  --host HOST         the analyzer's host name or address, or a VISA socket resource
                      such as TCPIP0::192.168.1.5::5025::SOCKET (its port then wins)
  --port PORT         the SCPI server's TCP port (default 5025)
  --timeout SECONDS   how long to wait for the connection and for each reply (default 5)
  --store STORE       the history that keeps every completed reading: sqlite:PATH or
                      postgresql://[user@]host[:port]/dbname[?sslmode=...] (default:
                      ERRORTERMS_STORE, else the window's setting, else a file in the
                      user's application-data folder)
  --no-store          keep this reading out of the history
  -h, --help          show this text
  -v, --version       show the version

Options of export:
  --csv FILE          write the terms as CSV
  --pdf FILE          write the charts as PDF, one A4 page each
  --touchstone DIR    write one Touchstone file (.s1p) per term into DIR

Options of check:
  --profile FILE      check against the limits of a profile (JSON). Without it, or with
                      "default", the shipped profile for coaxial test sets; "waveguide"
                      the shipped one for waveguide frequency extenders; "none" checks
                      nothing: the outcome is "not checked" and the exit status 3
  --reference REF     show and judge the change since an error-terms CSV file this
                      program wrote, or since a reading in the history: last (the
                      instrument's latest stored reading other than this one), last-pass
                      (the latest that passed its profile), a reading ID, or a DATE (the
                      latest at or before it)
  --json FILE         write the report as JSON; "-" writes it to standard output and the
                      table to standard error

Progress goes to standard error, a summary or the check's table to standard output. A file
that is not complete is never left behind; an existing file is replaced only by a complete
one. A profile or reference that is refused stops check before it connects. A reading that
cannot be stored costs nothing: one warning line on standard error names the store and the
cause, and the exit status is what it would have been.

Exit status:
   0  export: the terms were read and every file asked for was written
      check: the calibration passes
   1  check: the calibration does not pass: a term fails its limits or its largest
      change, is not measured or holds a value that is not finite (the summary says which)
   3  check: not checked: no profile, or no limit of the profile covers the sweep
  64  the command line is wrong, or check refused the profile or the reference
  65  a reply did not parse as the numbers it should be, or a term was left out
      (export writes the other terms; check gives no verdict)
  68  the host was not found
  69  no connection: refused, timed out, or lost during the reading
  73  an output file or folder could not be created
  74  an output file could not be written
  75  a query got no answer in time
  78  no calibration is active on the instrument (CAL OFF)
For check, a file that cannot be written (73, 74) wins over not checked (3), which wins
over does not pass (1), which wins over passes (0).

The history store (record, history, --store): 64 also for a store address that does not
parse; 65 also for an unknown reading id or instrument, and for a store that is damaged or
written by a newer version; 74 also for a store that cannot be reached or written.
)";

// ERRORTERMS_VERSION has to be defined as a plain string literal, since QStringLiteral accepts
// nothing else.
QString versionText()
{
    return QStringLiteral("error-terms %1\n").arg(QStringLiteral(ERRORTERMS_VERSION));
}

enum class Action { Help, Version, Export, Check, Invalid };

// What parse hands to run. Only the options struct that matches the action is filled; the other
// keeps its defaults, and the error text is set only with Action::Invalid.
struct Parsed
{
    // Starting at Invalid lets parse return early after setting just the error; the action changes
    // only where a result is settled.
    Action action = Action::Invalid;
    ExportOptions exportOptions;
    CheckOptions checkOptions;
    QString error;
};

// Works from the whole argument list, program name included, because QCommandLineParser skips the
// first entry. The first problem found ends the parse, so the user sees one message at a time.
// Nothing is printed here and no file or network is touched.
Parsed parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Makes "-host X" mean the same as "--host X"; by default Qt would read it as the short
    // options h, o, s and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The descriptions stay empty throughout because the help shown is HelpText, not text
    // generated by the parser. A new option therefore has to be described there by hand.
    const QCommandLineOption help({ "h", "help" }, QString());
    const QCommandLineOption version({ "v", "version" }, QString());
    const QCommandLineOption host("host", QString(), "HOST");
    const QCommandLineOption port("port", QString(), "PORT");
    const QCommandLineOption timeout("timeout", QString(), "SECONDS");
    const QCommandLineOption csv("csv", QString(), "FILE");
    const QCommandLineOption pdf("pdf", QString(), "FILE");
    const QCommandLineOption touchstone("touchstone", QString(), "DIR");
    const QCommandLineOption profile("profile", QString(), "FILE");
    const QCommandLineOption reference("reference", QString(), "FILE");
    const QCommandLineOption json("json", QString(), "FILE");
    const QCommandLineOption store("store", QString(), "STORE");
    const QCommandLineOption noStore("no-store", QString());
    // These lists name the options that belong to one command alone. An option in neither list is
    // accepted by both export and check.
    const QVector<const QCommandLineOption *> exportOnly { &csv, &pdf, &touchstone };
    const QVector<const QCommandLineOption *> checkOnly { &profile, &reference, &json };
    parser.addOptions(
        { help, version, host, port, timeout, csv, pdf, touchstone, profile, reference, json,
          store, noStore });

    Parsed parsed;
    // parse, unlike process, leaves errors to the caller and does not end the program. An unknown
    // option is refused here even when --help is also given.
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // Help and version are settled before the command is looked at, so "export --help" works
    // without a host, and help wins when both are given.
    if (parser.isSet(help)) {
        parsed.action = Action::Help;
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = Action::Version;
        return parsed;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        parsed.error = QStringLiteral("no command given (try --help)");
        return parsed;
    }
    const QString command = positional.first();
    if (command != QLatin1String("export") && command != QLatin1String("check")) {
        parsed.error = QStringLiteral("unknown command \"%1\"").arg(command);
        return parsed;
    }
    if (positional.size() > 1) {
        parsed.error = QStringLiteral("unexpected argument \"%1\"").arg(positional.at(1));
        return parsed;
    }
    const bool exporting = command == QLatin1String("export");
    // Looks for options of the other command: "export --json x" is refused with "--json is not an
    // option of export" instead of being silently ignored.
    for (const QCommandLineOption *foreign : exporting ? checkOnly : exportOnly) {
        if (parser.isSet(*foreign)) {
            parsed.error = QStringLiteral("--%1 is not an option of %2")
                               .arg(foreign->names().first(), command);
            return parsed;
        }
    }
    // Covers the options that carry a value. The flag --no-store is absent because repeating it
    // changes nothing.
    for (const QCommandLineOption *single :
         { &host, &port, &timeout, &csv, &pdf, &touchstone, &profile, &reference, &json, &store }) {
        if (parser.values(*single).size() > 1) {
            parsed.error = QStringLiteral("--%1 given more than once").arg(single->names().first());
            return parsed;
        }
        // "--csv=" sets the option with an empty value. Further on, an empty file name means that
        // the file was not asked for, so it would be skipped without a word. The host is exempt
        // because it gets its own message below.
        if (single != &host && parser.isSet(*single) && parser.value(*single).isEmpty()) {
            parsed.error = QStringLiteral("--%1 needs a value").arg(single->names().first());
            return parsed;
        }
    }

    if (parser.isSet(store) && parser.isSet(noStore)) {
        parsed.error = QStringLiteral("give --store or --no-store, not both");
        return parsed;
    }

    ConnectionOptions connection;
    connection.host = parser.value(host);
    // Catches a missing --host as well as an empty or blank one, since value gives an empty string
    // for an option that was not set.
    if (connection.host.trimmed().isEmpty()) {
        parsed.error = QStringLiteral("%1 needs --host").arg(command);
        return parsed;
    }
    // Without --port the field keeps the default that ConnectionOptions gives it; the same holds
    // for the timeout below.
    if (parser.isSet(port)) {
        bool ok = false;
        const uint value = parser.value(port).toUInt(&ok);
        // toUInt clears ok for text such as "abc" or "-1". With 0 and anything from 65536 up
        // refused too, the cast to quint16 below cannot cut the value.
        if (!ok || value == 0 || value > 65535) {
            parsed.error = QStringLiteral("--port must be between 1 and 65535");
            return parsed;
        }
        connection.port = quint16(value);
    }
    if (parser.isSet(timeout)) {
        bool ok = false;
        const double seconds = parser.value(timeout).toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > 3600) {
            parsed.error = QStringLiteral("--timeout must be a number of seconds above 0");
            return parsed;
        }
        // The conversion drops fractions of a millisecond, so 2.5 becomes 2500 but 0.0004 would
        // become 0; qMax raises that to 1.
        connection.timeoutMs = qMax(1, int(seconds * 1000));
    }

    if (exporting) {
        ExportOptions &options = parsed.exportOptions;
        options.connection = connection;
        // An option that was not given yields an empty string, which runExport takes as "do not
        // write this file".
        options.csvFile = parser.value(csv);
        options.pdfFile = parser.value(pdf);
        options.touchstoneFolder = parser.value(touchstone);
        options.store = parser.value(store);
        options.noStore = parser.isSet(noStore);
        parsed.action = Action::Export;
    } else {
        CheckOptions &options = parsed.checkOptions;
        options.connection = connection;
        // The three values are matched by position: profile, reference, JSON file. All are
        // strings, so a swapped pair would still compile.
        options.check = { parser.value(profile), parser.value(reference), parser.value(json) };
        options.store = parser.value(store);
        options.noStore = parser.isSet(noStore);
        parsed.action = Action::Check;
    }
    return parsed;
}

// Runs `record` or `history`, which have options of their own; -1 for any other command.
int runHistoryCommand(int argc, char *argv[], const QStringList &arguments, QTextStream &out,
                      QTextStream &errors)
{
    // value(1) gives an empty string when there is no argument, where at(1) would be out of range.
    // The command has to come directly after the program name: in "--store X record" it is not
    // seen here, and parse then refuses it as unknown.
    const QString command = arguments.value(1);
    if (command != QLatin1String("record") && command != QLatin1String("history"))
        return -1;
    // Built only once the command is known to be one of these two, because a process may hold one
    // application object at a time and run builds its own for export and check.
    QCoreApplication application(argc, argv);
    // mid(1) drops the program's name, so the list that each command receives begins with the
    // command itself.
    if (command == QLatin1String("record"))
        return RecordCommand::run(arguments.mid(1), out, errors);
    QTextStream input(stdin);
    return HistoryCommand::run(arguments.mid(1), out, errors, input);
}

} // namespace

namespace CommandLine {

int run(int argc, char *argv[])
{
    // Decoded by hand from the local 8-bit encoding because QCoreApplication::arguments needs an
    // application object, and none exists yet.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    QTextStream errors(stderr);
    // A code of 0 or more means that the command ran, including success, so the test must not be a
    // plain check for non-zero.
    if (const int code = runHistoryCommand(argc, argv, arguments, out, errors); code >= 0)
        return code;
    const Parsed parsed = parse(arguments);

    switch (parsed.action) {
    case Action::Help:
        out << HelpText;
        return ExitCode::Ok;
    case Action::Version:
        out << versionText();
        return ExitCode::Ok;
    case Action::Invalid:
        // Qt::endl also flushes, so the message is out before the function returns.
        errors << "error-terms: " << parsed.error << "\n(error-terms --help shows the usage)"
               << Qt::endl;
        return ExitCode::Usage;
    // Both need an application object, so they leave the switch and go on below.
    case Action::Export:
    case Action::Check:
        break;
    }

    // Only the PDF's charts need Qt Gui, and the export never shows anything: it draws them
    // offscreen, so that it runs where there is no display.
    std::unique_ptr<QCoreApplication> application;
    // The action is tested first because exportOptions is meaningful only for an export. The PDF
    // test must agree with the one in runExport that calls writePdf, since chart views are widgets
    // and cannot be created under a plain QCoreApplication.
    if (parsed.action == Action::Check || parsed.exportOptions.pdfFile.isEmpty()) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // Qt picks its platform plugin while QApplication is constructed, so the variable must be
        // set before that. A value already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    }
    // Asks about standard error because progress is written there; redirecting standard output to
    // a file does not change the answer.
    const bool terminal = isatty(fileno(stderr)) != 0;
    if (parsed.action == Action::Check)
        return runCheck(parsed.checkOptions, out, errors, terminal);
    return runExport(parsed.exportOptions, out, errors, terminal);
}

} // namespace CommandLine
