// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// The file name a save proposes: what is in the file (the error terms of which instrument) and
// when it was read, so that files of several readings sort by time and never share a name.
namespace SaveName {

// For instance ErrorTerms_21045123_2026-12-16_17-43-05.csv. Characters that a file name
// cannot hold on any common system are replaced; without a serial number that part is left out.
QString proposed(const QString &serial, const QDateTime &readingTime, const QString &suffix);

} // namespace SaveName
