// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the jump rule's detection table on the measured data of tests/data: for each term
// and injected fault, how many of its injections were found at their frequency, and the
// points flagged on the clean data at 1x, 2x and 10x its points. docs/limit-profiles.md
// quotes it. A measurement, not a test: run it by hand after changing the rule.

#include "measuredterms.h"

#include <QTextStream>

using namespace MeasuredTerms;

namespace {

struct Injection
{
    const char *name;
    Fault fault;
    double size;
};

const Injection Faults[] = { { "x1.5", Scale, 1.5 },   { "x2", Scale, 2 },
                             { "x3", Scale, 3 },       { "x0.5", Scale, 0.5 },
                             { "90deg", Rotate, 90 },  { "180deg", Rotate, 180 },
                             { "spike x2", Spike, 2 }, { "spike x0.4", Spike, 0.4 },
                             { "x10", Scale, 10 } };
const int Positions[] = { 30, 50, 70, 100, 130, 150, 170 };

int found(const TermSeries &term, const Injection &injection)
{
    int count = 0;
    for (const int at : Positions) {
        const TermSeries faulty = injected(term, injection.fault, injection.size, at);
        count += jumpsAtHz(faulty).contains(faulty.frequenciesHz.at(at)) ? 1 : 0;
    }
    return count;
}

// An isolation term that is pure noise: magnitude scattered by 6 dB either way about -100 dB
// and a random phase at every point, deterministic.
TermSeries noiseFloor(int points)
{
    TermSeries term;
    term.name = QStringLiteral("Forward Isolation");
    quint32 state = 12345;
    const auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24) * 2 - 1;
    };
    for (int i = 0; i < points; ++i) {
        term.frequenciesHz.append(1e9 + i * 1e5);
        const double db = -100 + 6 * uniform();
        term.values.append(std::polar(std::pow(10.0, db / 20), Pi * uniform()));
    }
    return term;
}

} // namespace

int main()
{
    QTextStream out(stdout);
    out << "term";
    for (const Injection &injection : Faults)
        out << " | " << injection.name;
    out << " | clean 1x | 2x | 10x\n";
    const int injected = int(sizeof(Positions) / sizeof(Positions[0]));
    for (const TermSeries &term : measured()) {
        out << term.name;
        for (const Injection &injection : Faults)
            out << " | " << found(term, injection) << "/" << injected;
        for (const int factor : { 1, 2, 10 })
            out << " | " << jumpsAtHz(factor == 1 ? term : resampled(term, factor)).size();
        out << "\n";
    }
    const TermSeries noise = noiseFloor(100001);
    out << "noise-like isolation, " << noise.values.size() - 1 << " steps: "
        << TermCheck::findJumps(noise, JumpRule()).points.size() << " flagged\n";
    return 0;
}
