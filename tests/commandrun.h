// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The built program's subcommands run as a user runs them, against the built simulator, on a
// machine without a display. Needs VNASIM_PATH and ERRORTERMS_PATH from the build.

#include "instrumentmodel.h"
#include "simoptions.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// How a run of the program ended and what it printed.
struct CommandRun
{
    int exitCode = -1;
    QString out;
    QString errors;
};

// The environment of a machine without a display. The history that export and check store
// into by default goes to a data folder of this test process, never the user's.
inline QProcessEnvironment headless()
{
    static QTemporaryDir dataHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ERRORTERMS_STORE" })
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    return environment;
}

// Runs `error-terms` with the arguments; exit code -1 when it crashed or did not end.
inline CommandRun runErrorTerms(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(headless());
    process.start(QStringLiteral(ERRORTERMS_PATH), arguments);
    CommandRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The frequencies the simulator serves when it runs with these options.
inline QVector<double> simulatorFrequencies(const QStringList &options)
{
    QCommandLineParser parser;
    SimOptions::addTo(parser);
    SimConfig config;
    QString refused;
    if (!parser.parse(QStringList("vna-sim") + options)
        || !SimOptions::read(parser, &config, &refused))
        qFatal("the simulator refuses %s: %s", qPrintable(options.join(' ')),
               qPrintable(parser.errorText() + refused));
    return InstrumentModel(config).frequencies();
}

// The simulator as a process of its own, on a free port, ended with the object.
class SimulatorProcess
{
public:
    ~SimulatorProcess() { stop(); }

    // Starts it with the options and returns its port, or 0 when it did not start.
    quint16 start(const QStringList &options)
    {
        stop();
        process = std::make_unique<QProcess>();
        process->start(QStringLiteral(VNASIM_PATH), QStringList { "--port", "0" } + options);
        if (!QTest::qWaitFor([this] { return process->canReadLine(); }, 10000))
            return 0;
        const QRegularExpressionMatch listening
            = QRegularExpression("listening on 127\\.0\\.0\\.1:(\\d+)")
                  .match(QString::fromUtf8(process->readLine()));
        return listening.hasMatch() ? quint16(listening.captured(1).toUInt()) : 0;
    }

    void stop()
    {
        if (!process)
            return;
        process->kill();
        process->waitForFinished(5000);
        process.reset();
    }

private:
    std::unique_ptr<QProcess> process;
};
