// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/instrument/identity.h"
#include "core/terms/readoutcome.h"

#include <QStringList>

class QueryChannel;
class VnaInfo;

// What one reading of the instrument information brought.
struct InstrumentReading
{
    ReadOutcome outcome;
    // One reply for each of the record's queries; empty where the query got no answer.
    QStringList replies;
    InstrumentIdentity identity;
};

// What an edited sweep setting became on the instrument.
struct SettingReading
{
    ReadOutcome outcome;
    // What the instrument read back, as the information table shows it.
    QString text;
};

// The sequences that read and change the instrument information over a query channel.
namespace InstrumentReader {

// Sends the record's queries in order and gives the replies to the record. The first query
// that gets no answer ends the reading: its row and those after it stay empty and the outcome
// names it. A lost connection ends the reading and leaves the record as it was.
InstrumentReading readInfo(QueryChannel &channel, VnaInfo *info,
                           const ProgressCallback &progress = {});

// Sends the set command for an editable row with `value` exactly as given, then reads the
// setting back. A row that cannot be edited sends nothing.
SettingReading applySetting(QueryChannel &channel, const VnaInfo &info, int row,
                            const QString &value);

} // namespace InstrumentReader
