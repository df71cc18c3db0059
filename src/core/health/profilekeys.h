// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// The keys of a JSON text as written, with the object each belongs to and its line. Qt's JSON
// reader keeps only the last of two equal keys, so a duplicate can only be found in the text.
namespace ProfileKeys {

struct Key
{
    QString object; // "" for the top level, "limits[2]" or "jump" below it
    QString name;
    int line = 0; // from 1
};

// Every key of every object, in the order of the text. The text must be valid JSON.
QVector<Key> scan(const QByteArray &json);

// The first key written twice in one object, or none.
std::optional<Key> firstDuplicate(const QVector<Key> &keys);

// The allowed key nearest to `name` by edit distance, or "" when none is near.
QString suggestion(const QString &name, const QStringList &allowed);

} // namespace ProfileKeys
