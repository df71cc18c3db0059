// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument information: any seven replies give eleven display texts, a family the
// lists know, and frequencies with a unit or the reply as it came without its line end.

#include "core/terms/replyparsing.h"
#include "core/instrument/vnainfo.h"
#include "fuzzcheck.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

bool hasUnit(const QString &text)
{
    for (const char *unit : { "GHz", "MHz", "kHz", "Hz" }) {
        if (text.endsWith(QLatin1String(unit)))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = silenceQtMessages();
    Q_UNUSED(quiet)
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    // The replies to the seven queries, separated by line feeds; missing ones are empty.
    QStringList replies = input.split(QLatin1Char('\n'));
    while (replies.size() < 7)
        replies.append(QString());
    replies = replies.mid(0, 7);

    VnaInfo info;
    info.setValues(replies);
    const QStringList values = info.values();
    FUZZ_CHECK(values.size() == VnaInfo::RowCount);
    FUZZ_CHECK(info.names().size() == VnaInfo::RowCount);
    static const QStringList families { "",       "Kelvo", "Mirrow",      "Ostin",
                                        "Quenby", "PXI",   "Unidentified" };
    FUZZ_CHECK(families.contains(values.at(VnaInfo::TypeRow)));
    static const QStringList demo { "", "ON", "OFF" };
    FUZZ_CHECK(demo.contains(values.at(VnaInfo::DemoRow)));
    FUZZ_CHECK(!values.at(VnaInfo::ModelRow).contains(QLatin1Char(' ')));
    const QString temperature = values.at(VnaInfo::TemperatureRow);
    FUZZ_CHECK(temperature.isEmpty() || temperature.endsWith(QStringLiteral("\u00B0C")));
    // The temperature query takes a sensor number at most once, whatever the models seen.
    FUZZ_CHECK(info.queries().at(1).count(QLatin1Char('1')) <= 1);

    bool number = false;
    const double hertz = input.toDouble(&number);
    const QString shown = VnaInfo::formatFrequency(input);
    if (!number)
        FUZZ_CHECK(shown == ReplyParsing::withoutLineEnd(input));
    else if (std::isfinite(hertz))
        FUZZ_CHECK(hasUnit(shown));
    return 0;
}
