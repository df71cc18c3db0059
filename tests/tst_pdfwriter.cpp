// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF file of the charts, read back with poppler's command-line tools.

#include "gui/charts/errorterm.h"
#include "gui/pdf/pdfwriter.h"
#include "gui/charts/chartview.h"

#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using namespace QtCharts;

namespace {

// The position in this list ties a name to its term, its view and its page: the tests expect
// Names.at(i) on page i of the file.
const QStringList Names { "Directivity Port 1",
                          "Source Match Port 1",
                          "Reflection Tracking Port 1",
                          "Directivity Port 2",
                          "Source Match Port 2",
                          "Load Match Port 1",
                          "Load Match Port 2",
                          "Reflection Tracking Port 2",
                          "Forward Transmission Tracking",
                          "Reverse Transmission Tracking",
                          "Forward Isolation",
                          "Reverse Isolation" };

// Runs a command-line program and returns its standard output. A missing program gives a text that
// says so, which then turns up in the failure message. The exit code is not looked at, so a failed
// run shows only through output that lacks what the caller searches for.
QString tool(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return QStringLiteral("<%1 from poppler-utils is missing>").arg(name);
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Takes the number after the label in the output of pdfinfo. Without such a line the result is -1,
// which equals no expected count.
int pageCount(const QString &pdf)
{
    const QString info = tool(QStringLiteral("pdfinfo"), { pdf });
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The part of a rendered page that is not white, as a fraction of the page's width and height.
QRectF inkedArea(const QString &pdf, int page, const QString &workDirectory)
{
    // The name has no extension because pdftoppm adds .png itself. Each call overwrites the image
    // of the one before.
    const QString base = workDirectory + QStringLiteral("/page");
    tool(QStringLiteral("pdftoppm"),
         { "-r", "40", "-png", "-singlefile", "-f", QString::number(page), "-l",
           QString::number(page), pdf, base });
    const QImage image(base + QStringLiteral(".png"));
    // The empty rectangle has width 0, so the callers' checks fail when no image was made.
    if (image.isNull())
        return {};
    QRect inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Paler pixels count as paper. The union of these one-pixel rectangles grows to the
            // bounding box of the rest.
            if (qGray(image.pixel(x, y)) < 200)
                inked |= QRect(x, y, 1, 1);
        }
    }
    return QRectF(double(inked.x()) / image.width(), double(inked.y()) / image.height(),
                  double(inked.width()) / image.width(), double(inked.height()) / image.height());
}

} // namespace

// Saves chart views through PdfWriter and examines the file from outside: its page count, its text
// and the inked part of its rendered pages. The failure cases check the returned SaveResult and
// what is left on disk.
class tst_PdfWriter : public QObject
{
    Q_OBJECT

private slots:
    // If this fails, Qt Test runs none of the tests, as they all write below this directory.
    void initTestCase() { QVERIFY(directory.isValid()); }

    void init()
    {
        terms.clear();
        for (const QString &name : Names) {
            // The list ends with the term's name; before it come the replies with their line feeds
            // still on, among them three frequencies and six numbers, two for each frequency.
            terms.push_back(std::make_unique<ErrorTerm>(
                QStringList { "1000000000\n", "3000000000\n", "1e9,2e9,3e9\n",
                              "0.1,0,0.01,0.02,0.03,0.04\n", name }));
        }
    }

    void oneChartPerPage_data()
    {
        QTest::addColumn<int>("graphs");
        QTest::addColumn<int>("pages");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("twelve") << 12 << 12;
    }

    void oneChartPerPage()
    {
        QFETCH(int, graphs);
        QFETCH(int, pages);
        const QString pdf = directory.filePath(QStringLiteral("charts.pdf"));
        QVector<QChartView *> views;
        for (int i = 0; i < graphs; ++i)
            views.append(terms[i]->chartView());
        QList<int> progress;

        // The callback must run once for each chart; the numbers it receives are not checked.
        const SaveResult result = PdfWriter::save(pdf, views, [&](int i) { progress.append(i); });

        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(pageCount(pdf), pages);
        QCOMPARE(progress.size(), graphs);
        // The dash sends the text to standard output, where a form feed ends each page. That is
        // what the split below relies on.
        QString text = tool(QStringLiteral("pdftotext"), { pdf, "-" });
        // The title font sets "fl" as a ligature.
        text.replace(QChar(0xFB02), QLatin1String("fl"));
        const QStringList pageTexts = text.split(QLatin1Char('\f'));
        for (int i = 0; i < graphs; ++i)
            QVERIFY2(pageTexts.value(i).contains(Names.at(i)), qPrintable(pageTexts.value(i)));
    }

    void chartsFillThePageWidthShownOrNot()
    {
        // One view laid out on screen, one never shown: both come out across the page.
        QWidget page;
        auto *layout = new QGridLayout(&page);
        layout->addWidget(terms[0]->chartView(), 0, 0);
        page.resize(800, 450);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString pdf = directory.filePath(QStringLiteral("widths.pdf"));

        QVERIFY(PdfWriter::save(pdf, { terms[0]->chartView(), terms[1]->chartView() }).ok);

        for (int pageNumber : { 1, 2 }) {
            const QRectF inked = inkedArea(pdf, pageNumber, directory.path());
            // The chart spans the width without being stretched to the page's height. A view of
            // 800 by 450 has the ratio 0.5625; across a page 842 high and 595 wide that is 0.5625
            // / 1.415, about 0.40 of the height.
            QVERIFY2(inked.width() > 0.9, qPrintable(QString::number(inked.width())));
            QVERIFY2(inked.height() > 0.2 && inked.height() < 0.6,
                     qPrintable(QString::number(inked.height())));
        }
        // The view on screen keeps its proportions.
        const QSizeF shown = terms[0]->chartView()->chart()->size();
        const QRectF first = inkedArea(pdf, 1, directory.path());
        const double pageAspect = 842.0 / 595.0;
        // The inked sizes are fractions of different lengths, so the height is scaled by the
        // page's own ratio before the two shapes can be compared.
        QVERIFY(qAbs(first.height() * pageAspect / first.width() - shown.height() / shown.width())
                < 0.05);
        // Saving must not bring a view onto the screen that was not there before.
        QVERIFY(!terms[1]->chartView()->isVisible());
    }

    void keptCalloutsAreDrawn()
    {
        ChartView *view = terms[0]->chartView();
        view->resize(800, 450);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // The callout has to be up before keepCallout() can keep it. Its x value is what the text
        // of the file is searched for.
        view->tooltip(QPointF(2000, -33.98), true);
        view->keepCallout();
        const QString pdf = directory.filePath(QStringLiteral("callout.pdf"));
        QVERIFY(PdfWriter::save(pdf, { view }).ok);
        QVERIFY(tool(QStringLiteral("pdftotext"), { pdf, "-" }).contains(QLatin1String("X: 2000")));
    }

    void failureLeavesTheOldFile()
    {
        const QString pdf = directory.filePath(QStringLiteral("old.pdf"));
        {
            // The inner block closes the file, so its contents are on disk before the save is
            // tried.
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        // With only three entries this term has no chart to draw. It comes second, after a good
        // view, so the old file must survive even a failure in the middle of the list.
        ErrorTerm chartless({ "1", "2", "3" });
        const SaveResult result
            = PdfWriter::save(pdf, { terms[0]->chartView(), chartless.chartView() });
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }

    void unwritablePathFails()
    {
        // The parent directories do not exist, so the file cannot be created.
        const SaveResult result = PdfWriter::save(
            directory.filePath(QStringLiteral("no/such/dir.pdf")), { terms[0]->chartView() });
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    void noChartsIsNoSave()
    {
        const QString pdf = directory.filePath(QStringLiteral("none.pdf"));
        const SaveResult result = PdfWriter::save(pdf, {});
        // An empty list is reported as an error and leaves no empty file behind.
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

private:
    QTemporaryDir directory;
    // Owns the terms whose views the tests pass on as plain pointers; init() replaces them, so no
    // view may be kept from one test to the next.
    std::vector<std::unique_ptr<ErrorTerm>> terms;
};

QTEST_MAIN(tst_PdfWriter)
#include "tst_pdfwriter.moc"
