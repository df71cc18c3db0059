// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of the error terms as the user meets it, from the press of Error Terms to the
// graphs painted, against a raw-socket client that reads the same replies from the simulated
// analyzer in the same run (the floor); then what the user does with the graphs: repaints,
// hover, zoom, choosing a term, saving; with the peak memory and the longest stall of the
// event loop. It prints figures with their ratios and asserts nothing: times on a shared
// machine vary from run to run.
//
//   bench_reading                      201, 16001 and 100001 points, one process each
//   bench_reading --points N           one size
//   bench_reading --shots DIR          also saves pictures of the graph pages in DIR

#include "gui/window/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <QWheelEvent>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace QtCharts;

namespace {

// The queries of one reading of a full two-port calibration, as the program sends them.
const QStringList ReadingQueries {
    "SENS:FREQ:STAR?",
    "SENS:FREQ:STOP?",
    "SENS1:FREQ:DATA?",
    "SENS:CORR:INF? 1,1",
    "SENS1:CORR:COEF:DATA? ED,1,1",
    "SENS1:CORR:COEF:DATA? ED,2,2",
    "SENS1:CORR:COEF:DATA? ES,1,1",
    "SENS1:CORR:COEF:DATA? ES,2,2",
    "SENS1:CORR:COEF:DATA? EL,2,1",
    "SENS1:CORR:COEF:DATA? EL,1,2",
    "SENS1:CORR:COEF:DATA? ER,1,1",
    "SENS1:CORR:COEF:DATA? ER,2,2",
    "SENS1:CORR:COEF:DATA? ET,2,1",
    "SENS1:CORR:COEF:DATA? ET,1,2",
    "SENS1:CORR:COEF:DATA? EX,2,1",
    "SENS1:CORR:COEF:DATA? EX,1,2",
};

// Processor time of the whole process, all its threads together. The simulator is a separate
// process, so its work is not in the figure.
double cpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The most resident memory the process has had, in MB.
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value is in kB after the label: "VmHWM: 204800 kB" leaves "204800" as the first
        // word, which gives 200 MB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Takes its own copy because it sorts. With an even count it gives the upper of the two middle
// values: index 10 of 20. An empty list gives 0.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Wall and CPU time of one piece of work.
struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Counts only what happens before work() returns. Work that posts paints has to deliver them
// itself, as the hover and zoom steps do with deliverPostedEvents(), or their cost is missed.
Cost measure(const std::function<void()> &work)
{
    QElapsedTimer wall;
    const double cpu = cpuMs();
    wall.start();
    work();
    return { wall.nsecsElapsed() / 1e6, cpuMs() - cpu };
}

// Lets the event loop run for a while, sleeping when there is nothing to do: the CPU time
// measured around it is the program's, not the wait's.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void deliverPostedEvents()
{
    // Paints are posted by what the previous round delivered.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// The simulated analyzer as its own process, with the log of the commands it received.
class Simulator : public QObject
{
public:
    // Port 0 leaves the choice of port to the simulator, whose first line of output must end in
    // it: the digits after the last colon are read. Waits up to 10 seconds for that output, and
    // returns false if none comes or no port can be read.
    bool start(const QString &program, int points)
    {
        process.start(program, { "--points", QString::number(points), "--port", "0" });
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return false;
        const QByteArray first = process.readLine();
        port = quint16(first.mid(first.lastIndexOf(':') + 1).trimmed().toUInt());
        // Connected after the first line has been taken, so that line stays out of the log. A line
        // that has only partly arrived waits in the process's buffer until its end comes.
        connect(&process, &QProcess::readyReadStandardOutput, this, [this] {
            while (process.canReadLine())
                log.append(QString::fromUtf8(process.readLine()).trimmed());
        });
        return port != 0;
    }

    void stop()
    {
        process.kill();
        process.waitForFinished();
    }

    // Takes in the output that has already arrived before giving the log's size, so that lines of
    // earlier work fall before the mark and querySpanMs() can start from it.
    int mark()
    {
        QCoreApplication::processEvents();
        return log.size();
    }

    // From the first to the last query of a reading, as the instrument received them.
    double querySpanMs(int fromLine)
    {
        // The log lines may arrive later than the replies they belong to, so they get up to 200 ms
        // to come in.
        process.waitForReadyRead(200);
        QCoreApplication::processEvents();
        QTime first;
        QTime last;
        for (int i = fromLine; i < log.size(); ++i) {
            const QString &line = log.at(i);
            // The first 12 characters of a line are its time. A first query at 10:15:30.250 and a
            // last one at 10:15:31.000 give a span of 750 ms.
            const QTime at = QTime::fromString(line.left(12), QStringLiteral("HH:mm:ss.zzz"));
            // The start is kept from the first match, while the end moves on with each coefficient
            // query. If either is not found the result is -1.
            if (!first.isValid() && line.endsWith(ReadingQueries.first()))
                first = at;
            if (line.contains(QLatin1String("COEF:DATA?")))
                last = at;
        }
        return first.isValid() && last.isValid() ? first.msecsTo(last) : -1;
    }

    QProcess process;
    quint16 port = 0;
    QStringList log;
};

// Reads the replies of one reading as fast as a plain socket can: the floor.
double rawReadingMs(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return -1;
    QElapsedTimer clock;
    // Started once the connection stands, so that connecting is not part of the floor.
    clock.start();
    QByteArray received;
    // One query at a time: the next is written only when the line feed of the previous reply has
    // come, so the time holds a round trip for each query.
    for (const QString &query : ReadingQueries) {
        socket.write(query.toUtf8() + '\n');
        // How far the buffer has been searched. A long reply comes in many chunks, and searching
        // it from the start after each one would slow down the floor itself.
        int scanned = 0;
        for (;;) {
            const int lineFeed = received.indexOf('\n', scanned);
            if (lineFeed >= 0) {
                received.remove(0, lineFeed + 1);
                break;
            }
            scanned = received.size();
            if (!socket.waitForReadyRead(30000))
                return -1;
            received.append(socket.readAll());
        }
    }
    return clock.nsecsElapsed() / 1e6;
}

// Notes when each chart view is painted.
class PaintWatch : public QObject
{
public:
    // The clock is borrowed, not owned, and must outlive the watch. Whoever restarts it must also
    // call reset(), or times from the earlier start would be compared with new ones.
    explicit PaintWatch(QElapsedTimer *clock)
        : clock(clock)
    { }

    void reset()
    {
        lastPaintMs.clear();
        paints.clear();
    }
    // A view that has not been painted since reset() counts as 0, and so does an empty list.
    double lastPaintOf(const QList<QChartView *> &views) const
    {
        double last = 0;
        for (QChartView *view : views)
            last = std::max(last, lastPaintMs.value(view, 0));
        return last;
    }
    double lastAnyPaint() const
    {
        double last = 0;
        for (double at : lastPaintMs)
            last = std::max(last, at);
        return last;
    }
    // The views serve only as keys and are not followed, so an entry may outlast its view.
    QHash<QChartView *, double> lastPaintMs;
    QHash<QChartView *, int> paints;

protected:
    // Installed on the application, it sees the events of every widget. A chart view is painted
    // through its viewport, so the view is looked for as the parent of the watched widget.
    // Returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto widget = qobject_cast<QWidget *>(watched);
            if (const auto view
                = widget ? qobject_cast<QChartView *>(widget->parentWidget()) : nullptr) {
                // The filter runs before the widget gets the event, so this is the time at which
                // the paint starts.
                lastPaintMs[view] = clock->nsecsElapsed() / 1e6;
                ++paints[view];
            }
        }
        return false;
    }

private:
    QElapsedTimer *clock;
};

// The longest time the event loop did not come round, seen by a timer that wants to run
// every few milliseconds.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        // A coarse timer may be shifted by the system to join other wakeups, which would blur
        // short stalls.
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            const double now = clock.nsecsElapsed() / 1e6;
            // The gap includes the timer's own interval, so an undisturbed loop shows about 5 ms.
            // Ticks at 5, 10 and 130 ms give a longest stall of 120 ms.
            longestMs = std::max(longestMs, now - lastMs);
            lastMs = now;
        });
    }
    void start()
    {
        clock.start();
        lastMs = 0;
        longestMs = 0;
        timer.start();
    }
    double stop()
    {
        timer.stop();
        // The time since the last tick counts too, or a stall that lasts right up to the stop
        // would be lost.
        return std::max(longestMs, clock.nsecsElapsed() / 1e6 - lastMs);
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    double lastMs = 0;
    double longestMs = 0;
};

// Prints the figures as a table on standard output, one line as soon as each is known.
class Report
{
public:
    explicit Report(int points)
        : out(stdout)
    {
        out << "\n== " << points << " points ==\n";
        // A negative width aligns to the left and a positive one to the right; line() uses the
        // same 44 characters for the first column, so the two must change together.
        out << QStringLiteral("%1 %2   %3\n")
                   .arg(QStringLiteral("figure"), -44)
                   .arg(QStringLiteral("value"), 12)
                   .arg(QStringLiteral("against"));
    }
    // A reference of 0 or less leaves the last column empty. A value of 150 against a target of
    // 100 prints "target 100 -> 1.50x".
    void line(const QString &figure, double value, const QString &unit, const QString &against,
              double reference)
    {
        QString ratio;
        if (reference > 0)
            ratio = QStringLiteral("%1 %2 -> %3x")
                        .arg(against)
                        .arg(reference, 0, 'f', reference < 10 ? 2 : 0)
                        .arg(value / reference, 0, 'f', 2);
        out << QStringLiteral("%1 %2 %3   %4\n")
                   .arg(figure, -44)
                   .arg(value, 9, 'f', value < 10 ? 2 : 1)
                   .arg(unit, -3)
                   .arg(ratio);
        // Flushed at once, so the figures so far are kept if a later step ends the process.
        out.flush();
    }
    void note(const QString &text)
    {
        out << "   " << text << '\n';
        out.flush();
    }

private:
    QTextStream out;
};

// The run for one sweep size. It starts the simulator, drives a real window by its widgets' object
// names, and measures from outside with the paint watch and the stall probe.
class Bench
{
public:
    Bench(int points, const QString &simulatorProgram, const QString &shots)
        : points(points)
        , simulatorProgram(simulatorProgram)
        , shots(shots)
        , watch(&clock)
        , report(points)
    { }

    int run();

private:
    struct Reading
    {
        double pressToPaintedMs = 0;
        double cpuMs = 0;
        double stallMs = 0;
        // -1 when the simulator's log does not show both ends of the reading.
        double spanMs = 0;
    };

    Reading read();
    QList<QChartView *> visibleViews() const;
    QChartView *firstVisibleView() const;
    QPoint pointPosition(QChartView *view, double fraction) const;
    void shoot(const QString &name);
    void interact();

    int points;
    QString simulatorProgram;
    QString shots;
    // Shared with the paint watch, which stamps its paints by it. read() and the choice of a term
    // in interact() both restart it, each after resetting the watch.
    QElapsedTimer clock;
    PaintWatch watch;
    StallProbe probe;
    Simulator simulator;
    Report report;
    QPointer<MainWindow> window;
};

// The search goes through all pages of the window, so views on pages not shown are found too and
// have to be left out here.
QList<QChartView *> Bench::visibleViews() const
{
    QList<QChartView *> views;
    for (QChartView *view : window->findChildren<QChartView *>()) {
        if (view->isVisible())
            views.append(view);
    }
    return views;
}

QChartView *Bench::firstVisibleView() const
{
    const QList<QChartView *> views = visibleViews();
    return views.isEmpty() ? nullptr : views.first();
}

// Where the measured point at `fraction` of the drawn line sits in the view.
QPoint Bench::pointPosition(QChartView *view, double fraction) const
{
    // Only the chart's first series is used. Without one, or with an empty one, the middle of the
    // view stands in.
    const auto series = qobject_cast<QXYSeries *>(view->chart()->series().value(0));
    if (!series || series->count() == 0)
        return view->viewport()->rect().center();
    // The fraction runs from 0 to 1: in a series of 201 points, 0.5 gives index 100.
    const QPointF value = series->at(int(fraction * (series->count() - 1)));
    // From the series' values to the chart's coordinates, then to the scene's, then to the
    // viewport's, which is where the mouse events are sent.
    return view->mapFromScene(view->chart()->mapToScene(view->chart()->mapToPosition(value)));
}

// Does nothing unless a folder was given. The size is part of the name, as in graphs-201.png, so
// that the processes for different sizes do not overwrite each other's pictures.
void Bench::shoot(const QString &name)
{
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    window->grab().save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(name).arg(points)));
}

// One press of the button, timed until the charts on screen are painted. The loop has to run while
// it waits, since both the paints and the probe's ticks come through it.
Bench::Reading Bench::read()
{
    auto *button = window->findChild<QPushButton *>(QStringLiteral("pushButton_Error_Terms"));
    auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    // Taken before the clocks start, because it handles pending events that do not belong to the
    // reading.
    const int logMark = simulator.mark();
    watch.reset();
    probe.start();
    clock.start();
    const double cpuAtPress = cpuMs();

    QTest::mouseClick(button, Qt::LeftButton);
    // The press may return before the reading ends, or after.
    while (!(button->isEnabled() && pages->currentIndex() == 1) && clock.elapsed() < 120000)
        idle(20);
    // The state is polled every 20 ms, so this can be a little late. The wait also ends after two
    // minutes if the reading has not finished.
    const double doneMs = clock.nsecsElapsed() / 1e6;
    // Then until the charts on screen have been painted and nothing is painted any more.
    while (clock.nsecsElapsed() / 1e6 - std::max(doneMs, watch.lastAnyPaint()) < 300)
        idle(10);

    Reading reading;
    // The quiet 300 ms are not counted: done at 800 ms with the last visible chart painted at 950
    // ms gives 950. If those paints came earlier, the end of the reading counts.
    reading.pressToPaintedMs = std::max(doneMs, watch.lastPaintOf(visibleViews()));
    reading.cpuMs = cpuMs() - cpuAtPress;
    reading.stallMs = probe.stop();
    // Comes last because it may block for up to 200 ms, which the probe would otherwise report as
    // a stall.
    reading.spanMs = simulator.querySpanMs(logMark);
    return reading;
}

int Bench::run()
{
    if (!simulator.start(simulatorProgram, points)) {
        report.note(QStringLiteral("the simulator did not start: ") + simulatorProgram);
        return 1;
    }
    // Installed before the window exists, so that charts created at any later time are watched
    // without being registered.
    qApp->installEventFilter(&watch);

    window = new MainWindow;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    window->findChild<QSpinBox *>(QStringLiteral("spinBox_Port"))->setValue(simulator.port);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton_Connect")),
                      Qt::LeftButton);
    auto *errorTerms = window->findChild<QPushButton *>(QStringLiteral("pushButton_Error_Terms"));
    QElapsedTimer waiting;
    waiting.start();
    // The button becoming enabled is taken as the sign that the connection stands.
    while (!errorTerms->isEnabled() && waiting.elapsed() < 20000)
        idle(20);
    if (!errorTerms->isEnabled()) {
        report.note(QStringLiteral("the window did not connect"));
        return 1;
    }

    // The floor and the window's readings alternate, so both see the machine as it is.
    int rawMark = simulator.mark();
    // The lower of two raw runs is kept, since other load on the machine only adds time. A failed
    // run gives -1, which the minimum keeps, and line() then prints no ratio.
    double rawMs = rawReadingMs(simulator.port);
    double rawSpan = simulator.querySpanMs(rawMark);
    const Reading first = read();
    shoot(QStringLiteral("graphs"));
    rawMark = simulator.mark();
    rawMs = std::min(rawMs, rawReadingMs(simulator.port));
    rawSpan = std::min(rawSpan, simulator.querySpanMs(rawMark));
    const Reading repeat = read();
    // Read before interact(), because the peak never falls and would then include the zooming and
    // saving.
    const double peakAfterTwo = peakMemoryMb();

    report.line(QStringLiteral("raw socket, one reading (the floor)"), rawMs, "ms", {}, 0);
    report.line(QStringLiteral("first reading, press to graphs painted"), first.pressToPaintedMs,
                "ms", "floor", rawMs);
    report.line(QStringLiteral("repeat reading, press to graphs painted"), repeat.pressToPaintedMs,
                "ms", "floor", rawMs);
    report.line(QStringLiteral("  program CPU, first / repeat"), first.cpuMs, "ms", "repeat",
                repeat.cpuMs);
    // The log's times are whole milliseconds, so a very short raw span can be 0; it is raised to 1
    // to keep a ratio.
    report.line(QStringLiteral("span of the queries at the instrument"),
                std::max(first.spanMs, repeat.spanMs), "ms", "raw span", std::max(rawSpan, 1.0));
    report.line(QStringLiteral("longest event-loop stall in a reading"),
                std::max(first.stallMs, repeat.stallMs), "ms", "target", 100);
    report.line(QStringLiteral("peak memory after two readings"), peakAfterTwo, "MB", "target",
                300);

    interact();
    report.line(QStringLiteral("peak memory at the end"), peakMemoryMb(), "MB", "target", 300);

    // The window goes first, while the simulator it is connected to still runs.
    delete window;
    simulator.stop();
    return 0;
}

// Works on the graphs that the last reading left on screen, and prints nothing if the page or a
// visible chart is missing.
void Bench::interact()
{
    QWidget *page = window->findChild<QWidget *>(QStringLiteral("page_first6"));
    QChartView *view = firstVisibleView();
    if (!page || !view)
        return;

    QVector<double> pageCpu;
    QVector<double> chartCpu;
    for (int i = 0; i < 15; ++i) {
        // repaint() paints before it returns, so its cost falls inside measure(); update() would
        // only post the paint.
        pageCpu.append(measure([&] { page->repaint(); }).cpuMs);
        chartCpu.append(measure([&] { view->viewport()->repaint(); }).cpuMs);
    }
    report.line(QStringLiteral("repaint of a six-graph page (CPU)"), median(pageCpu), "ms",
                "target", 25);
    report.line(QStringLiteral("repaint of one chart (CPU)"), median(chartCpu), "ms", "target", 4);

    // Hover from one measured point to another, each showing its callout.
    const QPoint points[] = { pointPosition(view, 0.3), pointPosition(view, 0.7) };
    // Sends the move straight to the viewport, so the real pointer stays where it is, and then
    // delivers the paints that the move caused.
    const auto move = [&](const QPoint &at) {
        QMouseEvent event(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
        deliverPostedEvents();
    };
    QVector<double> hoverCpu;
    // Changing between two points makes each move arrive at a new one; staying on one point would
    // not measure a change of callout.
    for (int i = 0; i < 20; ++i)
        hoverCpu.append(measure([&] { move(points[i % 2]); }).cpuMs);
    report.line(QStringLiteral("hover that shows a callout (CPU)"), median(hoverCpu), "ms",
                "target", 2);

    const Cost sweep = measure([&] {
        // The middles of a hundred equal parts of the line, from 0.005 to 0.995. Finding each
        // position is part of the measured time.
        for (int i = 0; i < 100; ++i)
            move(pointPosition(view, (i + 0.5) / 100));
    });
    report.line(QStringLiteral("100 pointer moves across a chart (CPU)"), sweep.cpuMs, "ms",
                "target", 250);

    QVector<double> zoomCpu;
    for (int i = 0; i < 10; ++i) {
        const QPoint centre = view->viewport()->rect().center();
        // 120 is one notch of a common wheel. The direction alternates, so that the steps do not
        // add up to an ever deeper zoom.
        QWheelEvent event(centre, view->viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, i % 2 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        zoomCpu.append(measure([&] {
                           QCoreApplication::sendEvent(view->viewport(), &event);
                           deliverPostedEvents();
                       }).cpuMs);
    }
    QTest::keyClick(view, Qt::Key_Space);
    report.line(QStringLiteral("one wheel-zoom step (CPU)"), median(zoomCpu), "ms", "target", 8);

    auto *terms = window->findChild<QComboBox *>(QStringLiteral("comboBox_ET"));
    // With six entries in the box, choice 3 is measured and choice 8 ends the loop.
    for (int choice : { 3, 8 }) {
        if (terms->count() <= choice)
            break;
        watch.reset();
        clock.start();
        const double cpu = cpuMs();
        terms->setCurrentIndex(choice);
        // Waits for a first paint and then for 400 ms without another, but no longer than 5
        // seconds. Without the test for a first paint, a slow one would be missed, since
        // lastAnyPaint() is 0 until then.
        while ((watch.paints.isEmpty() || clock.nsecsElapsed() / 1e6 - watch.lastAnyPaint() < 400)
               && clock.elapsed() < 5000)
            idle(10);
        int paints = 0;
        for (int count : qAsConst(watch.paints))
            paints += count;
        report.line(QStringLiteral("choosing a term, until painted (CPU), %1 repaints").arg(paints),
                    cpuMs() - cpu, "ms", "target", 150);
        if (choice == 3)
            shoot(QStringLiteral("single"));
    }
    window->findChild<QPushButton *>(QStringLiteral("pushButton_g1"))->click();
    deliverPostedEvents();

    // Removed with its files when the function ends, so the size of the PDF is read before that.
    QTemporaryDir folder;
    const Cost csv = measure([&] { window->writeCsv(folder.filePath(QStringLiteral("a.csv"))); });
    report.line(QStringLiteral("CSV of the reading (wall)"), csv.wallMs, "ms", {}, 0);
    const Cost pdf = measure([&] { window->writePdf(folder.filePath(QStringLiteral("a.pdf"))); });
    report.line(QStringLiteral("PDF of the graphs (wall)"), pdf.wallMs, "ms", "target", 1500);
    report.note(QStringLiteral("PDF size %1 kB")
                    .arg(QFileInfo(folder.filePath(QStringLiteral("a.pdf"))).size() / 1024));
}

} // namespace

// With --points it measures in this process; without, it starts itself once for each size and only
// waits.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pointsOption(QStringLiteral("points"),
                                          QStringLiteral("One sweep size."), QStringLiteral("n"));
    const QCommandLineOption simulatorOption(QStringLiteral("simulator"),
                                             QStringLiteral("The vna-sim program."),
                                             QStringLiteral("path"), QStringLiteral(VNASIM_PATH));
    const QCommandLineOption shotsOption(QStringLiteral("shots"),
                                         QStringLiteral("Folder for pictures of the graphs."),
                                         QStringLiteral("folder"));
    parser.addOptions({ pointsOption, simulatorOption, shotsOption });
    parser.process(app);

    if (parser.isSet(pointsOption)) {
        Bench bench(parser.value(pointsOption).toInt(), parser.value(simulatorOption),
                    parser.value(shotsOption));
        return bench.run();
    }
    // One process per size, so that each peak of memory is its own.
    QStringList arguments = app.arguments().mid(1);
    // The caller's other options are passed on to each child. The added --points makes the child
    // measure instead of starting children of its own, and waiting without a limit keeps the sizes
    // from running side by side.
    for (int points : { 201, 16001, 100001 }) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(),
                    arguments + QStringList { "--points", QString::number(points) });
        child.waitForFinished(-1);
    }
    return 0;
}
