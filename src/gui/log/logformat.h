// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTime;

// Markup of the message log. Entries are HTML fragments; text that comes from outside
// (typed commands, replies, socket error texts) is escaped so it cannot change the markup.
namespace LogFormat {

// "hh:mm:ss.zzz AP: " on the 12-hour clock, whatever the user's locale.
QString timestampPrefix(const QTime &time);

// One timestamped line as the log shows it; `entry` is inserted as it is.
QString timestampedEntry(const QTime &time, const QString &entry);

// An entry in an HTML colour name, `outsideText` escaped.
QString coloured(const QString &colourName, const QString &outsideText);

// An entry in the log's default colour, `outsideText` escaped.
QString plain(const QString &outsideText);

// A reply as the log shows it: escaped, and shortened when it is too long to read there.
QString reply(const QString &replyText);

// A line as received, decoded only as far as the log shows it. A line that no query asked for
// is set apart in orange.
QString receivedLine(const QByteArray &line, bool expected);

} // namespace LogFormat
