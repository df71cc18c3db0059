// SPDX-License-Identifier: GPL-3.0-or-later
// A process that stores readings into a history, for the tests of many writers at once:
//   history-writer STORE SERIAL-PREFIX COUNT distinct|same
// "distinct" stores COUNT different readings of the instrument SERIAL-PREFIX; "same" stores
// one reading of each of the instruments SERIAL-PREFIX-1 to SERIAL-PREFIX-COUNT, the same
// reading that another writer with the same arguments stores. Prints "stored ID" or
// "unchanged ID" per reading; exits 1 at the first failure.

#include "historyfixtures.h"

#include "history/historystore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() != 5) {
        err << "usage: history-writer STORE SERIAL-PREFIX COUNT distinct|same\n";
        return 2;
    }
    const AddressResult address = StoreAddresses::parse(arguments.at(1));
    StoreError error;
    const auto store = address.address
        ? HistoryStore::open(*address.address, StoreDatabase::Missing::Refuse, &error)
        : nullptr;
    if (!store) {
        err << address.error << error.message << '\n';
        return 1;
    }
    const bool same = arguments.at(4) == QLatin1String("same");
    const int count = arguments.at(3).toInt();
    const int seedBase = int(QCoreApplication::applicationPid() % 100000) * 1000;
    for (int i = 1; i <= count; ++i) {
        const Reading reading = same
            ? historyReading(arguments.at(2) + '-' + QString::number(i), 0)
            : historyReading(arguments.at(2), seedBase + i);
        const auto result = store->record(reading, { "127.0.0.1", 5025, "test", "test" },
                                          std::nullopt, &error);
        if (!result) {
            err << error.message << '\n';
            return 1;
        }
        out << (result->stored ? "stored " : "unchanged ") << result->readingId << Qt::endl;
    }
    return 0;
}
