// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/log/logformat.h"

#include <QLocale>
#include <QTime>

namespace LogFormat {

namespace {
// A sweep of many points makes replies of megabytes; the log is for reading, the data
// itself is kept in full by the terms.
constexpr int MaxLoggedReplyChars = 2000;
} // namespace

QString timestampPrefix(const QTime &time)
{
    return QLocale::c().toString(time, QStringLiteral("hh:mm:ss.zzz AP: "));
}

QString timestampedEntry(const QTime &time, const QString &entry)
{
    return QStringLiteral("<font color=\"Grey\">") + timestampPrefix(time)
        + QStringLiteral("</font>") + entry;
}

QString coloured(const QString &colourName, const QString &outsideText)
{
    return QStringLiteral("<font color=\"%1\">%2</font>")
        .arg(colourName, outsideText.toHtmlEscaped());
}

QString plain(const QString &outsideText)
{
    return outsideText.toHtmlEscaped();
}

QString reply(const QString &replyText)
{
    if (replyText.size() <= MaxLoggedReplyChars)
        return plain(replyText);
    const int rest = replyText.size() - MaxLoggedReplyChars;
    return plain(replyText.left(MaxLoggedReplyChars))
        + coloured(QStringLiteral("Grey"),
                   QStringLiteral(" \u2026 (%1 more characters)").arg(rest));
}

QString receivedLine(const QByteArray &line, bool expected)
{
    // Four bytes are the most one character takes in UTF-8; a few more than shown make sure
    // that the count of what is left out is right for a line just over the limit.
    constexpr int DecodedBytes = 4 * MaxLoggedReplyChars + 4;
    QString text = QString::fromUtf8(line.left(DecodedBytes));
    QString shown;
    if (line.size() > DecodedBytes) {
        shown = plain(text.left(MaxLoggedReplyChars))
            + coloured(QStringLiteral("Grey"),
                       QStringLiteral(" \u2026 (%1 more bytes)")
                           .arg(line.size() - text.left(MaxLoggedReplyChars).toUtf8().size()));
    } else {
        shown = reply(text);
    }
    if (expected)
        return shown;
    return QStringLiteral("<font color=\"Orange\">") + shown + QStringLiteral("</font>")
        + coloured(QStringLiteral("Grey"), QStringLiteral(" (not asked for)"));
}

} // namespace LogFormat
