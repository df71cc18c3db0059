// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

class HistoryStore;
class QTextStream;

// `error-terms history SUBCOMMAND`: what the store holds, and what people mark in it.
namespace HistoryCommand {

extern const char HelpText[];

// `arguments` start with "history". `input` answers the question of `delete`.
int run(const QStringList &arguments, QTextStream &out, QTextStream &errors, QTextStream &input);

// One subcommand as parsed: its positional arguments after its name, and the options.
struct Request
{
    QStringList arguments;
    const QCommandLineParser *options = nullptr;

    QString value(const char *name) const { return options->value(QLatin1String(name)); }
    bool isSet(const char *name) const { return options->isSet(QLatin1String(name)); }
};

// The subcommands, each in a file of its own. They print to `out` and return the exit code;
// a failure is reported to `errors`.
int list(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);
int show(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);
int note(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);
int exclude(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);
int remove(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors,
           QTextStream &input);
int drift(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);
int exportReading(const Request &request, HistoryStore &store, QTextStream &out,
                  QTextStream &errors);
int import(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);
int limits(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors);

// The reading id that `text` gives, or none (with `errors` told why).
std::optional<qint64> readingId(const QString &text, QTextStream &errors);

} // namespace HistoryCommand
