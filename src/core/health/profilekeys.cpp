// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/profilekeys.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace ProfileKeys {

namespace {

// One open object or list while scanning.
struct Container
{
    bool isObject = false;
    QString path;
    int index = 0; // the element of a list being read
    bool expectingKey = false;
    QString lastKey;
};

// The end of the string that starts at `begin` (the opening quote), and its text.
int readString(const QByteArray &json, int begin, QByteArray *text)
{
    int i = begin + 1;
    while (i < json.size() && json.at(i) != '"') {
        if (json.at(i) == '\\')
            ++i;
        ++i;
    }
    *text = json.mid(begin + 1, i - begin - 1);
    return i;
}

// The path of a value that opens inside `parent`.
QString childPath(const Container &parent)
{
    if (!parent.isObject)
        return QStringLiteral("%1[%2]").arg(parent.path).arg(parent.index);
    return parent.path.isEmpty() ? parent.lastKey : parent.path + QLatin1Char('.') + parent.lastKey;
}

void open(QVector<Container> &stack, bool isObject)
{
    Container next;
    next.isObject = isObject;
    next.expectingKey = isObject;
    if (!stack.isEmpty())
        next.path = childPath(stack.last());
    stack.append(next);
}

} // namespace

QVector<Key> scan(const QByteArray &json)
{
    QVector<Key> keys;
    QVector<Container> stack;
    int line = 1;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '\n')
            ++line;
        else if (c == '{' || c == '[')
            open(stack, c == '{');
        else if ((c == '}' || c == ']') && !stack.isEmpty())
            stack.removeLast();
        else if (c == ',' && !stack.isEmpty()) {
            stack.last().expectingKey = stack.last().isObject;
            ++stack.last().index;
        } else if (c == '"') {
            QByteArray text;
            i = readString(json, i, &text);
            if (!stack.isEmpty() && stack.last().expectingKey) {
                // Keys hold no line breaks; escapes in them are left as written.
                stack.last().lastKey = QString::fromUtf8(text);
                stack.last().expectingKey = false;
                keys.append({ stack.last().path, stack.last().lastKey, line });
            }
        }
    }
    return keys;
}

std::optional<Key> firstDuplicate(const QVector<Key> &keys)
{
    QSet<QString> seen;
    for (const Key &key : keys) {
        const QString whole = key.object + QLatin1Char('\n') + key.name;
        if (seen.contains(whole))
            return key;
        seen.insert(whole);
    }
    return std::nullopt;
}

namespace {

int editDistance(const QString &a, const QString &b)
{
    QVector<int> previous(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        QVector<int> current(b.size() + 1);
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int replace = previous.at(j - 1) + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[j] = std::min({ replace, previous.at(j) + 1, current.at(j - 1) + 1 });
        }
        previous = current;
    }
    return previous.at(b.size());
}

} // namespace

QString suggestion(const QString &name, const QStringList &allowed)
{
    QString best;
    int bestDistance = 0;
    for (const QString &candidate : allowed) {
        const int distance = editDistance(name.toLower(), candidate);
        if (best.isEmpty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A suggestion that changes more than half the name is a guess, not a correction.
    return bestDistance <= std::max(2, int(name.size()) / 2) ? best : QString();
}

} // namespace ProfileKeys
