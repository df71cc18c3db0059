// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/limitprofile.h"

#include "core/terms/catalogue.h"
#include "core/health/termseries.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

// Outside any namespace, as the resource system requires.
static void initialiseProfileResources()
{
    Q_INIT_RESOURCE(health);
}

namespace LimitProfiles {

const QString DefaultName = QStringLiteral("default");

namespace {

const QString DefaultResource = QStringLiteral(":/profiles/default.json");

QString tr(const char *text)
{
    return QCoreApplication::translate("LimitProfiles", text);
}

bool isDisplayName(const QString &term)
{
    for (const CatalogueEntry &entry : errorTermCatalogue()) {
        if (entry.second == term)
            return true;
    }
    return false;
}

// Line and column (from 1) of a character offset, for messages about the JSON text.
QString position(const QByteArray &json, int offset)
{
    const QByteArray before = json.left(offset);
    const int line = before.count('\n') + 1;
    const int column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return tr("line %1, column %2").arg(line).arg(column);
}

// Reads an optional number; false with a message when the key holds anything else.
bool readNumber(const QJsonObject &object, const QString &key, std::optional<double> *value,
                const QString &where, QString *error)
{
    const QJsonValue found = object.value(key);
    if (found.isUndefined() || found.isNull())
        return true;
    if (!found.isDouble()) {
        *error = tr("%1: \"%2\" is not a number").arg(where, key);
        return false;
    }
    *value = found.toDouble();
    return true;
}

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

ProfileResult refuse(const QString &message)
{
    return { std::nullopt, message };
}

std::optional<Limit> readLimit(const QJsonValue &value, int index, QString *error)
{
    QString where = tr("limits[%1]").arg(index);
    if (!value.isObject()) {
        *error = tr("%1: a limit is an object such as {\"term\": \"directivity\", "
                    "\"max_db\": -30}")
                     .arg(where);
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    Limit limit;
    const QJsonValue term = object.value(QLatin1String("term"));
    if (!term.isString() || term.toString().isEmpty()) {
        *error = tr("%1: \"term\" is missing or not a text").arg(where);
        return std::nullopt;
    }
    limit.term = term.toString();
    where = tr("limits[%1] (\"%2\")").arg(index).arg(limit.term);
    if (!isDisplayName(limit.term)) {
        if (!kinds().contains(limit.term.toLower())) {
            *error = tr("%1: unknown term or kind; a term is a display name written exactly "
                        "(such as \"Load Match Port 2\") or one of the kinds %2")
                         .arg(where, kinds().join(QLatin1String(", ")));
            return std::nullopt;
        }
        limit.isKind = true;
    }
    if (!readNumber(object, QStringLiteral("max_db"), &limit.maxDb, where, error)
        || !readNumber(object, QStringLiteral("min_db"), &limit.minDb, where, error)
        || !readNumber(object, QStringLiteral("from_hz"), &limit.fromHz, where, error)
        || !readNumber(object, QStringLiteral("to_hz"), &limit.toHz, where, error))
        return std::nullopt;
    if (!limit.maxDb && !limit.minDb) {
        *error = tr("%1: no limit value; give \"max_db\", \"min_db\" or both").arg(where);
        return std::nullopt;
    }
    if (limit.maxDb && limit.minDb && *limit.minDb > *limit.maxDb) {
        *error = tr("%1: min_db %2 is above max_db %3, so no value could pass")
                     .arg(where, number(*limit.minDb), number(*limit.maxDb));
        return std::nullopt;
    }
    if (limit.fromHz && limit.toHz && *limit.fromHz > *limit.toHz) {
        *error = tr("%1: from_hz %2 is above to_hz %3")
                     .arg(where, number(*limit.fromHz), number(*limit.toHz));
        return std::nullopt;
    }
    return limit;
}

} // namespace

const QStringList &kinds()
{
    static const QStringList list { QStringLiteral("directivity"),
                                    QStringLiteral("source match"),
                                    QStringLiteral("load match"),
                                    QStringLiteral("reflection tracking"),
                                    QStringLiteral("transmission tracking"),
                                    QStringLiteral("isolation") };
    return list;
}

ProfileResult parse(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return refuse(tr("not valid JSON at %1: %2")
                          .arg(position(json, parseError.offset), parseError.errorString()));
    }
    if (!document.isObject())
        return refuse(tr("a profile is a JSON object with a \"limits\" list"));
    const QJsonObject root = document.object();

    LimitProfile profile;
    const QJsonValue name = root.value(QLatin1String("name"));
    if (!name.isUndefined() && !name.isString())
        return refuse(tr("\"name\" is not a text"));
    profile.name = name.toString();
    const QJsonValue comment = root.value(QLatin1String("comment"));
    if (!comment.isUndefined() && !comment.isString())
        return refuse(tr("\"comment\" is not a text"));
    profile.comment = comment.toString();

    QString error;
    std::optional<double> margin;
    if (!readNumber(root, QStringLiteral("warn_margin_db"), &margin, tr("the profile"), &error))
        return refuse(error);
    if (margin) {
        if (*margin < 0)
            return refuse(tr("warn_margin_db %1 is below 0").arg(number(*margin)));
        profile.warnMarginDb = *margin;
    }

    const QJsonValue limits = root.value(QLatin1String("limits"));
    if (!limits.isArray())
        return refuse(tr("\"limits\" is missing or not a list"));
    const QJsonArray array = limits.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const std::optional<Limit> limit = readLimit(array.at(i), i, &error);
        if (!limit)
            return refuse(error);
        profile.limits.append(*limit);
    }
    return { profile, {} };
}

ProfileResult load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    ProfileResult result = parse(file.readAll());
    if (!result.profile)
        result.error = QStringLiteral("%1: %2").arg(fileName, result.error);
    else if (result.profile->name.isEmpty())
        result.profile->name = QFileInfo(fileName).completeBaseName();
    return result;
}

ProfileResult loadDefault()
{
    initialiseProfileResources();
    return load(DefaultResource);
}

} // namespace LimitProfiles

bool Limit::appliesTo(const QString &termName) const
{
    return isKind ? termName.contains(term, Qt::CaseInsensitive) : termName == term;
}

bool Limit::covers(double frequencyHz) const
{
    const bool aboveStart
        = !fromHz || frequencyHz >= *fromHz || Frequencies::same(frequencyHz, *fromHz);
    const bool belowEnd = !toHz || frequencyHz <= *toHz || Frequencies::same(frequencyHz, *toHz);
    return aboveStart && belowEnd;
}
