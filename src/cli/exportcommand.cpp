// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exportcommand.h"

#include "cli/exitcodes.h"
#include "data/errorterm.h"
#include "data/errortermreader.h"
#include "data/instrumentreader.h"
#include "data/vnainfo.h"
#include "export/csvwriter.h"
#include "export/pdfwriter.h"
#include "export/touchstonewriter.h"
#include "graphs/chartview.h"
#include "link/instrumentaddress.h"
#include "link/querychannel.h"

#include <QChartView>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

constexpr int BarWidth = 30;

// Progress on standard error: one line that redraws itself on a terminal, plain lines
// otherwise, so that a log file reads well too.
class Progress
{
public:
    Progress(QTextStream &errors, bool terminal)
        : errors(errors)
        , terminal(terminal)
    { }
    ~Progress() { endBar(); }

    void say(const QString &text)
    {
        endBar();
        errors << text << Qt::endl;
    }

    void step(int done, int total, const QString &what)
    {
        if (!terminal) {
            errors << QStringLiteral("read %1/%2 %3").arg(done).arg(total).arg(what) << Qt::endl;
            return;
        }
        const int filled = total > 0 ? BarWidth * done / total : 0;
        errors << "\r\033[K[" << QString(filled, QLatin1Char('#'))
               << QString(BarWidth - filled, QLatin1Char('.')) << "] "
               << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(what) << Qt::flush;
        barShown = true;
    }

    void endBar()
    {
        if (barShown)
            errors << Qt::endl;
        barShown = false;
    }

private:
    QTextStream &errors;
    bool terminal;
    bool barShown = false;
};

struct Failure
{
    int code = ExitCode::Ok;
    QString message;
};

Failure connectTo(QTcpSocket &socket, const InstrumentAddress &address, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    socket.connectToHost(address.host, address.port);
    timer.start(timeoutMs);
    if (socket.state() != QAbstractSocket::ConnectedState
        && socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    const QString where = QStringLiteral("%1:%2").arg(address.host).arg(address.port);
    if (socket.state() == QAbstractSocket::ConnectedState)
        return {};
    if (timedOut) {
        socket.abort();
        return {
            ExitCode::Unavailable,
            QStringLiteral("no connection to %1 within %2 s").arg(where).arg(timeoutMs / 1000.0)
        };
    }
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        return { ExitCode::NoHost, QStringLiteral("host not found: %1").arg(address.host) };
    case QAbstractSocket::ConnectionRefusedError:
        return { ExitCode::Unavailable, QStringLiteral("connection refused by %1").arg(where) };
    default:
        return { ExitCode::Unavailable,
                 QStringLiteral("cannot connect to %1: %2").arg(where, socket.errorString()) };
    }
}

Failure readFailure(const ReadOutcome &outcome)
{
    switch (outcome.status) {
    case ReadOutcome::Status::Complete:
        return {};
    case ReadOutcome::Status::NoCalibration:
        return { ExitCode::NoCalibration,
                 QStringLiteral("no calibration is active on the instrument (CAL OFF)") };
    case ReadOutcome::Status::NoAnswer:
        return { ExitCode::NoAnswer,
                 QStringLiteral("no answer to the query \"%1\"").arg(outcome.query) };
    case ReadOutcome::Status::ConnectionLost:
        break;
    }
    return { ExitCode::Unavailable, QStringLiteral("the connection was lost during the reading") };
}

Failure saveFailure(const QString &path, const SaveResult &result)
{
    if (result.ok)
        return {};
    return { result.notCreated ? ExitCode::CantCreate : ExitCode::IoError,
             QStringLiteral("cannot write %1: %2").arg(path, result.error) };
}

QString sizeText(const QString &path)
{
    return QStringLiteral("%1 (%2 bytes)")
        .arg(QDir::toNativeSeparators(path))
        .arg(QFileInfo(path).size());
}

QString calibrationKind(const ErrorTermReading &reading)
{
    switch (reading.terms.size()) {
    case 3:
        return QStringLiteral("one-port");
    case 4:
        return QStringLiteral("one-path two-port");
    default:
        return QStringLiteral("full two-port");
    }
}

// The charts of the PDF, built without ever being shown.
Failure writePdf(const QString &path, const ErrorTermReading &reading)
{
    std::vector<std::unique_ptr<ErrorTerm>> terms;
    QVector<QtCharts::QChartView *> views;
    for (const TermReading &term : reading.terms) {
        terms.push_back(std::make_unique<ErrorTerm>(term.data, term.name));
        terms.back()->setAnimated(false);
        views.append(terms.back()->chartView());
    }
    return saveFailure(path, PdfWriter::save(path, views));
}

} // namespace

int runExport(const ExportOptions &options, QTextStream &out, QTextStream &errors, bool terminal)
{
    const auto fail = [&errors](const Failure &failure) {
        errors << "error-terms: " << failure.message << Qt::endl;
        return failure.code;
    };
    QString error;
    const auto address = InstrumentAddress::parse(options.host, options.port, &error);
    if (!address)
        return fail({ ExitCode::Usage, error });

    Progress progress(errors, terminal);
    progress.say(QStringLiteral("connecting to %1:%2").arg(address->host).arg(address->port));
    QTcpSocket socket;
    if (const Failure failure = connectTo(socket, *address, options.timeoutMs); failure.code)
        return fail(failure);
    QueryChannel channel(&socket);
    channel.setTimeoutMs(options.timeoutMs);
    QObject::connect(&socket, &QTcpSocket::readyRead, &channel, &QueryChannel::readFromSocket);

    progress.say(QStringLiteral("reading the instrument information"));
    VnaInfo info;
    const InstrumentReading instrument = InstrumentReader::readInfo(channel, &info);
    if (const Failure failure = readFailure(instrument.outcome); failure.code)
        return fail(failure);

    progress.say(QStringLiteral("reading the error terms"));
    ErrorTermReading reading;
    const ReadOutcome outcome
        = ErrorTermReader::read(channel, &reading, [&progress](const ReadProgress &step) {
              if (step.catalogueIndex >= 0)
                  progress.step(step.done, step.total, step.name);
          });
    progress.endBar();
    if (const Failure failure = readFailure(outcome); failure.code)
        return fail(failure);
    socket.disconnectFromHost();
    const QString unparsed = reading.firstUnparsedQuery();
    if (!unparsed.isEmpty())
        return fail({ ExitCode::DataError,
                      QStringLiteral("the reply to \"%1\" did not parse").arg(unparsed) });

    QStringList written;
    if (!options.csvFile.isEmpty()) {
        progress.say(QStringLiteral("writing %1").arg(options.csvFile));
        QVector<CsvBlock> blocks;
        for (const TermReading &term : qAsConst(reading.terms))
            blocks.append({ term.name, &term.data });
        if (const Failure failure
            = saveFailure(options.csvFile, CsvWriter::save(options.csvFile, blocks));
            failure.code)
            return fail(failure);
        written.append(options.csvFile);
    }
    if (!options.touchstoneFolder.isEmpty()) {
        progress.say(QStringLiteral("writing %1").arg(options.touchstoneFolder));
        QStringList files;
        const SaveResult saved = TouchstoneWriter::save(options.touchstoneFolder, reading,
                                                        instrument.identity, &files);
        if (const Failure failure = saveFailure(options.touchstoneFolder, saved); failure.code)
            return fail(failure);
        written += files;
    }
    if (!options.pdfFile.isEmpty()) {
        progress.say(QStringLiteral("writing %1").arg(options.pdfFile));
        if (const Failure failure = writePdf(options.pdfFile, reading); failure.code)
            return fail(failure);
        written.append(options.pdfFile);
    }

    out << "Instrument:  " << instrument.identity.summary() << '\n'
        << "Calibration: " << reading.calibrationState << " (" << calibrationKind(reading) << ")\n"
        << "Terms read:  " << reading.terms.size() << '\n'
        << "Points:      " << reading.points() << '\n';
    if (written.isEmpty())
        out << "Files:       none asked for\n";
    for (int i = 0; i < written.size(); ++i)
        out << (i == 0 ? "Files:       " : "             ") << sizeText(written.at(i)) << '\n';
    out.flush();
    return ExitCode::Ok;
}
