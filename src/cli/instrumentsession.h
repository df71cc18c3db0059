// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitcodes.h"
#include "core/terms/errortermreader.h"
#include "core/instrument/instrumentreader.h"
#include "core/link/instrumentaddress.h"

#include <QString>

#include <optional>

class QTextStream;
struct SaveResult;

// Where a subcommand finds the instrument, and how long it waits for it.
struct ConnectionOptions
{
    QString host;
    quint16 port = 5025;
    int timeoutMs = 5000;
};

// Why a subcommand stops: the exit status, and the line that tells the user.
struct Failure
{
    int code = ExitCode::Ok;
    QString message;

    explicit operator bool() const { return code != ExitCode::Ok; }
};

// Progress on standard error: one line that redraws itself on a terminal, plain lines
// otherwise, so that a log file reads well too.
class Progress
{
public:
    Progress(QTextStream &errors, bool terminal);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void say(const QString &text);
    void step(int done, int total, const QString &what);
    void endBar();

private:
    QTextStream &errors;
    bool terminal;
    bool barShown = false;
};

// What the instrument gave: its identity and every error term of its calibration.
struct TermsRead
{
    Failure failure;
    InstrumentReading instrument;
    ErrorTermReading reading;
};

// The instrument session every subcommand that reads the terms runs: the same address forms,
// the same connection, the same reading and the same exit codes for whatever stops it.
namespace InstrumentSession {

// The address the options name, or the failure (bad arguments) that says why it is none.
std::optional<InstrumentAddress> address(const ConnectionOptions &options, Failure *failure);

// Connects, reads the identity and the error terms, and disconnects. A reply that did not
// parse, or had not the shape of its query's reply, is a failure too: nothing is made of a
// half-understood reading. Terms left out (see leftOut()) are for the caller to judge.
TermsRead readTerms(const InstrumentAddress &address, int timeoutMs, Progress &progress);

// The terms of a complete reading whose values were not all numbers, as a data error that
// names them; none when every term could be used.
Failure leftOut(const ErrorTermReading &reading);

// Writes the failure's message to `errors` and returns its exit code.
int report(QTextStream &errors, const Failure &failure);

// The failure of a save, with the exit code that tells "not created" from "not written".
Failure saveFailure(const QString &path, const SaveResult &result);

} // namespace InstrumentSession
