// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration state: any reply gives a state, and the terms to read are three, four or
// all twelve, in catalogue order, as the state's kind says.

#include "core/terms/calibration.h"
#include "fuzzcheck.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = silenceQtMessages();
    Q_UNUSED(quiet)
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString state = Calibration::stateFromReply(reply);

    // The state is one field of the reply, as it stands, or "CAL OFF".
    FUZZ_CHECK(!state.contains(QLatin1Char(',')));
    FUZZ_CHECK(state == Calibration::OffState || reply.contains(state));
    // A reply of a single field gives no kind of calibration to read.
    if (!reply.contains(QLatin1Char(',')))
        FUZZ_CHECK(Calibration::isOff(state));
    FUZZ_CHECK(Calibration::isOff(state) == (state.isEmpty() || state.contains("CAL OFF")));

    const QVector<int> terms = Calibration::termsToRead(state);
    const int expected = state.contains(QLatin1String("F1")) ? 3
        : state.contains(QLatin1String("OP"))                ? 4
                                                             : 12;
    FUZZ_CHECK(terms.size() == expected);
    for (int i = 0; i < terms.size(); ++i) {
        FUZZ_CHECK(terms.at(i) >= 0 && terms.at(i) < 12);
        FUZZ_CHECK(i == 0 || terms.at(i - 1) < terms.at(i));
    }
    return 0;
}
