// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include "cli/exitcodes.h"
#include "cli/exportcommand.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const char HelpText[] = R"(Usage: error-terms                 open the window
       error-terms export --host HOST [--port PORT] [--csv FILE] [--pdf FILE]
                          [--touchstone DIR] [--timeout SECONDS]
       error-terms --help | --version

Reads the calibration error terms of a vector network analyzer over its SCPI socket
server and writes them to files, without a window or a display.

Options of export:
  --host HOST         the analyzer's host name or address, or a VISA socket resource
                      such as TCPIP0::192.168.1.5::5025::SOCKET (its port then wins)
  --port PORT         the SCPI server's TCP port (default 5025)
  --csv FILE          write the terms as CSV
  --pdf FILE          write the charts as PDF, one A4 page each
  --touchstone DIR    write one Touchstone file (.s1p) per term into DIR
  --timeout SECONDS   how long to wait for the connection and for each reply (default 5)
  -h, --help          show this text
  -v, --version       show the version

Progress goes to standard error, a summary to standard output. A file that is not
complete is never left behind; an existing file is replaced only by a complete one.

Exit status:
   0  the terms were read and every file asked for was written
  64  the command line is wrong
  65  a reply did not parse as the numbers it should be
  68  the host was not found
  69  no connection: refused, timed out, or lost during the reading
  73  an output file or folder could not be created
  74  an output file could not be written
  75  a query got no answer in time
  78  no calibration is active on the instrument (CAL OFF)
)";

QString versionText()
{
    return QStringLiteral("error-terms %1\n").arg(QStringLiteral(ERRORTERMS_VERSION));
}

enum class Action { Help, Version, Export, Invalid };

struct Parsed
{
    Action action = Action::Invalid;
    ExportOptions options;
    QString error;
};

Parsed parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({ "h", "help" }, QString());
    const QCommandLineOption version({ "v", "version" }, QString());
    const QCommandLineOption host("host", QString(), "HOST");
    const QCommandLineOption port("port", QString(), "PORT");
    const QCommandLineOption csv("csv", QString(), "FILE");
    const QCommandLineOption pdf("pdf", QString(), "FILE");
    const QCommandLineOption touchstone("touchstone", QString(), "DIR");
    const QCommandLineOption timeout("timeout", QString(), "SECONDS");
    parser.addOptions({ help, version, host, port, csv, pdf, touchstone, timeout });

    Parsed parsed;
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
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
    if (positional.first() != QLatin1String("export")) {
        parsed.error = QStringLiteral("unknown command \"%1\"").arg(positional.first());
        return parsed;
    }
    if (positional.size() > 1) {
        parsed.error = QStringLiteral("unexpected argument \"%1\"").arg(positional.at(1));
        return parsed;
    }
    for (const QCommandLineOption *single : { &host, &port, &csv, &pdf, &touchstone, &timeout }) {
        if (parser.values(*single).size() > 1) {
            parsed.error = QStringLiteral("--%1 given more than once").arg(single->names().first());
            return parsed;
        }
    }
    ExportOptions &options = parsed.options;
    options.host = parser.value(host);
    if (options.host.trimmed().isEmpty()) {
        parsed.error = QStringLiteral("export needs --host");
        return parsed;
    }
    if (parser.isSet(port)) {
        bool ok = false;
        const uint value = parser.value(port).toUInt(&ok);
        if (!ok || value == 0 || value > 65535) {
            parsed.error = QStringLiteral("--port must be between 1 and 65535");
            return parsed;
        }
        options.port = quint16(value);
    }
    if (parser.isSet(timeout)) {
        bool ok = false;
        const double seconds = parser.value(timeout).toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > 3600) {
            parsed.error = QStringLiteral("--timeout must be a number of seconds above 0");
            return parsed;
        }
        options.timeoutMs = qMax(1, int(seconds * 1000));
    }
    options.csvFile = parser.value(csv);
    options.pdfFile = parser.value(pdf);
    options.touchstoneFolder = parser.value(touchstone);
    for (const QCommandLineOption *file : { &csv, &pdf, &touchstone }) {
        if (parser.isSet(*file) && parser.value(*file).isEmpty()) {
            parsed.error = QStringLiteral("--%1 needs a name").arg(file->names().first());
            return parsed;
        }
    }
    parsed.action = Action::Export;
    return parsed;
}

} // namespace

namespace CommandLine {

int run(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Parsed parsed = parse(arguments);

    QTextStream out(stdout);
    QTextStream errors(stderr);
    switch (parsed.action) {
    case Action::Help:
        out << HelpText;
        return ExitCode::Ok;
    case Action::Version:
        out << versionText();
        return ExitCode::Ok;
    case Action::Invalid:
        errors << "error-terms: " << parsed.error << "\n(error-terms --help shows the usage)"
               << Qt::endl;
        return ExitCode::Usage;
    case Action::Export:
        break;
    }

    // Only the PDF's charts need Qt Gui, and the export never shows anything: it draws them
    // offscreen, so that it runs where there is no display.
    std::unique_ptr<QCoreApplication> application;
    if (parsed.options.pdfFile.isEmpty()) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    }
    return runExport(parsed.options, out, errors, isatty(fileno(stderr)) != 0);
}

} // namespace CommandLine
