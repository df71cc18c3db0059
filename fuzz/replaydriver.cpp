// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a fuzz target without libFuzzer, as the test suite does: every file of the seed corpus,
// then a batch of inputs from a pseudo-random generator with a fixed seed, made of the tokens
// that replies are built from and of raw bytes. The same inputs every run.

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr int BatchSize = 3000;
constexpr int MaxPieces = 40;

std::string randomInput(std::mt19937 &random)
{
    static const std::vector<std::string> tokens {
        "0",      "1",      "7",      "9",        ".",
        ",",      ",",      "e",      "E",        "-",
        "+",      "\n",     "\r",     " ",        std::string(1, '\0'),
        "1e400",  "1e-400", "0x1A",   "inf",      "nan",
        "-0",     "1.5e9",  "CAL ON", "CAL OFF",  "F1",
        "OP",     "F2",     "SOLT",   "Quorvin",  " Z427",
        " N8708", "PXI",    "000000", "\xC2\xB0", "\xFF",
        "*OPC?",
    };
    std::string input;
    const int pieces = int(random() % MaxPieces);
    for (int i = 0; i < pieces; ++i) {
        if (random() % 4 == 0)
            input.push_back(char(random() % 256));
        else
            input += tokens[random() % tokens.size()];
    }
    return input;
}

void run(const std::string &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

} // namespace

int main(int argc, char **argv)
{
    int files = 0;
    if (argc > 1) {
        const QDir corpus(QString::fromLocal8Bit(argv[1]));
        for (const QString &name : corpus.entryList(QDir::Files, QDir::Name)) {
            QFile file(corpus.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            run(file.readAll().toStdString());
            ++files;
        }
    }
    std::mt19937 random(20261216);
    for (int i = 0; i < BatchSize; ++i)
        run(randomInput(random));
    std::printf("%d corpus files and %d generated inputs passed\n", files, BatchSize);
    return 0;
}
