// SPDX-License-Identifier: GPL-3.0-or-later
#include "simoptions.h"
#include "simserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>
#include <QTime>

// Reads the options into a SimConfig, starts the server on the loopback address and then stays in
// the event loop, logging each command with its time to standard output. Errors go to standard
// error: exit code 2 means a bad command line, 1 that the port could not be opened.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vna-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated network analyzer: answers SCPI queries on 127.0.0.1 with "
                       "identity, sweep settings and calibration error terms."));
    parser.addHelpOption();
    SimOptions::addTo(parser);
    // Handles --help and unknown options itself by printing a message and ending the process.
    parser.process(app);

    QTextStream err(stderr);
    SimConfig config;
    QString error;
    if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("unexpected argument \"%1\"")
                    .arg(parser.positionalArguments().first());
    // A stray argument is reported first; read() is then skipped and cannot overwrite the message.
    if (!error.isEmpty() || !SimOptions::read(parser, &config, &error)) {
        err << "vna-sim: " << error << Qt::endl;
        return 2;
    }

    SimServer server(config);
    if (!server.listen(QHostAddress::LocalHost, config.port)) {
        err << "vna-sim: cannot listen on 127.0.0.1:" << config.port << ": " << server.errorString()
            << Qt::endl;
        return 1;
    }

    // Whoever started the simulator reads the port from this line, so it goes out at once.
    QTextStream out(stdout);
    // Prints the server's port, not the configured one, which may be 0 for any free port.
    out << "vna-sim listening on 127.0.0.1:" << server.serverPort() << Qt::endl;
    QObject::connect(&server, &SimServer::commandReceived, &server, [&out](const QString &command) {
        out << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ' ' << command
            << Qt::endl;
    });

    return app.exec();
}
