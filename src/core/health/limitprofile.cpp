// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/limitprofile.h"

#include "core/health/profilekeys.h"
#include "core/health/termseries.h"
#include "core/terms/catalogue.h"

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
    // When the resources are linked in through a static library, nothing else pulls in their
    // registration, and the ":/profiles/" paths that loadChoice builds would not open without this
    // call.
    Q_INIT_RESOURCE(health);
}

namespace LimitProfiles {

// loadChoice also uses this text and the next as the base name of the file under ":/profiles/", so
// a change here needs the resource renamed with it.
const QString DefaultName = QStringLiteral("default");
const QString WaveguideName = QStringLiteral("waveguide");
// loadChoice gives this name no special treatment and would look for a file called "none", so a
// caller has to compare with it first.
const QString NoneName = QStringLiteral("none");

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LimitProfiles", text);
}

// The comparison is exact, case included; readTerm relies on that to tell a single term from a
// kind.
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
    // An absent key and a null both succeed and leave `value` untouched, so whatever the caller
    // put there, an empty optional or a default, stays in force.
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
    // Twelve significant digits keep sweep frequencies readable: 26500000000 prints in full, where
    // the default precision of six would give 2.65e+10.
    return QString::number(value, 'g', 12);
}

ProfileResult refuse(const QString &message)
{
    return { std::nullopt, message };
}

// The keys each object of a profile may hold; "comment" and keys that start with "x_" are
// free everywhere, for the notes of users and tools.
const QStringList TopKeys { QStringLiteral("name"), QStringLiteral("format_version"),
                            QStringLiteral("warn_margin_db"), QStringLiteral("limits"),
                            QStringLiteral("jump_rule") };
// Keep this in step with readTerm, readValues and readOmission: keyProblem runs before the limits
// are read, so a key missing here refuses the profile even though a reader knows it.
const QStringList LimitKeys {
    QStringLiteral("term"),          QStringLiteral("max_db"),
    QStringLiteral("min_db"),        QStringLiteral("max_change_db"),
    QStringLiteral("max_change_deg"), QStringLiteral("max_change_vector_db"),
    QStringLiteral("omission"),      QStringLiteral("from_hz"),
    QStringLiteral("to_hz")
};
const QStringList JumpKeys { QStringLiteral("factor"), QStringLiteral("min_step_db"),
                             QStringLiteral("min_step_deg"), QStringLiteral("phase_noise_db") };

// `object` is a path as ProfileKeys::scan builds it: empty for the root, "jump_rule", or
// "limits[0]" for a list element. A dot means an object nested deeper, such as "limits[0].x_note",
// which has no list of its own. An unknown key that opens an object is still refused, because the
// key itself is checked in its parent.
const QStringList *allowedKeys(const QString &object)
{
    if (object.isEmpty())
        return &TopKeys;
    if (object == QLatin1String("jump_rule"))
        return &JumpKeys;
    if (object.startsWith(QLatin1String("limits[")) && !object.contains(QLatin1Char('.')))
        return &LimitKeys;
    return nullptr; // inside a free note: anything goes
}

// An unknown or duplicated key, with its line and a suggestion: a typo such as "frm_hz"
// would otherwise widen a limit to the whole sweep without a word.
QString keyProblem(const QByteArray &json)
{
    // The raw text is scanned because a QJsonObject holds one value per key and no line numbers,
    // so neither a repeated key nor its place could be found there.
    const QVector<ProfileKeys::Key> keys = ProfileKeys::scan(json);
    // Repeated keys are refused everywhere, free notes included, since this test does not ask
    // allowedKeys. The key returned is the later of the two, and so is the line in the message.
    if (const auto twice = ProfileKeys::firstDuplicate(keys)) {
        return tr("line %1: \"%2\" is written twice in %3; only one may stay")
            .arg(twice->line)
            .arg(twice->name, twice->object.isEmpty() ? tr("the profile") : twice->object);
    }
    for (const ProfileKeys::Key &key : keys) {
        const QStringList *allowed = allowedKeys(key.object);
        // The null test has to come first, as the rest of the condition and the suggestion below
        // dereference `allowed`.
        if (!allowed || allowed->contains(key.name) || key.name == QLatin1String("comment")
            || key.name.startsWith(QLatin1String("x_")))
            continue;
        // "frm_hz" is one edit away from "from_hz", within the allowed max(2, 6 / 2) = 3, so it is
        // suggested. A name too far from all the keys yields an empty text and no hint.
        const QString near = ProfileKeys::suggestion(key.name, *allowed);
        QString message = tr("line %1: unknown key \"%2\" in %3")
                              .arg(key.line)
                              .arg(key.name, key.object.isEmpty() ? tr("the profile") : key.object);
        if (!near.isEmpty())
            message += tr("; did you mean \"%1\"?").arg(near);
        return message + tr(" (keys starting with \"x_\" are free for notes)");
    }
    return {};
}

// Sets the term and whether it is a kind, and extends `where` with the term as written, so that
// later messages about this limit read like: limits[2] ("directivity").
bool readTerm(const QJsonObject &object, Limit *limit, QString *where, QString *error)
{
    const QJsonValue term = object.value(QLatin1String("term"));
    if (!term.isString() || term.toString().isEmpty()) {
        *error = tr("%1: \"term\" is missing or not a text").arg(*where);
        return false;
    }
    limit->term = term.toString();
    *where = QStringLiteral("%1 (\"%2\")").arg(*where, limit->term);
    // Display names are tried first, so a text that is both a display name and a kind stands for
    // the one term; isKind then keeps its default, false.
    if (isDisplayName(limit->term))
        return true;
    // Only the lookup is in lower case; limit->term keeps the profile's spelling, which works
    // because appliesTo ignores case for kinds.
    if (!kinds().contains(limit->term.toLower())) {
        *error = tr("%1: unknown term or kind; a term is a display name written exactly "
                    "(such as \"Load Match Port 2\") or one of the kinds %2")
                     .arg(*where, kinds().join(QLatin1String(", ")));
        return false;
    }
    limit->isKind = true;
    return true;
}

bool readOmission(const QJsonObject &object, Limit *limit, const QString &where, QString *error)
{
    // An absent key leaves omissionAllowed empty, which is a different state from the false that
    // "fails" stores. Unlike the numbers, a null is refused here.
    const QJsonValue omission = object.value(QLatin1String("omission"));
    if (omission.isUndefined())
        return true;
    if (omission == QLatin1String("allowed") || omission == QLatin1String("fails")) {
        limit->omissionAllowed = omission == QLatin1String("allowed");
        return true;
    }
    *error = tr("%1: \"omission\" is \"allowed\" or \"fails\"").arg(where);
    return false;
}

bool readValues(const QJsonObject &object, Limit *limit, const QString &where, QString *error)
{
    // Each key is tied to the field it fills; a key that is absent leaves its field empty, which
    // means no such bound.
    const std::pair<const char *, std::optional<double> *> numbers[] = {
        { "max_db", &limit->maxDb },
        { "min_db", &limit->minDb },
        { "max_change_db", &limit->maxChangeDb },
        { "max_change_deg", &limit->maxChangeDeg },
        { "max_change_vector_db", &limit->maxChangeVectorDb },
        { "from_hz", &limit->fromHz },
        { "to_hz", &limit->toHz },
    };
    for (const auto &[key, value] : numbers) {
        if (!readNumber(object, QLatin1String(key), value, where, error))
            return false;
    }
    return readOmission(object, limit, where, error);
}

// `error` must be empty on entry, because the result is read from it; only the first problem found
// is reported. Equal bounds pass, so a band may be a single frequency. max_change_vector_db may be
// negative, being a level in dB and not a size.
bool checkValues(const Limit &limit, const QString &where, QString *error)
{
    // The test is whether an omission is stated, not what it says: a limit with only "omission":
    // "fails" is complete.
    if (!limit.hasLevelBound() && !limit.hasChangeBound() && !limit.omissionAllowed)
        *error = tr("%1: no limit value; give \"max_db\", \"min_db\", a \"max_change_...\" or "
                    "\"omission\"")
                     .arg(where);
    else if (limit.maxDb && limit.minDb && *limit.minDb > *limit.maxDb)
        *error = tr("%1: min_db %2 is above max_db %3, so no value could pass")
                     .arg(where, number(*limit.minDb), number(*limit.maxDb));
    else if (limit.fromHz && limit.toHz && *limit.fromHz > *limit.toHz)
        *error = tr("%1: from_hz %2 is above to_hz %3")
                     .arg(where, number(*limit.fromHz), number(*limit.toHz));
    else if ((limit.maxChangeDb && *limit.maxChangeDb < 0)
             || (limit.maxChangeDeg && *limit.maxChangeDeg < 0))
        *error = tr("%1: a largest change is not below 0").arg(where);
    return error->isEmpty();
}

std::optional<Limit> readLimit(const QJsonValue &value, int index, QString *error)
{
    // Counted from 0, like the paths of ProfileKeys::scan, so both kinds of message point at the
    // same element.
    QString where = tr("limits[%1]").arg(index);
    if (!value.isObject()) {
        *error = tr("%1: a limit is an object such as {\"term\": \"directivity\", "
                    "\"max_db\": -30}")
                     .arg(where);
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    Limit limit;
    // The order matters: readTerm completes `where` for the other two, and checkValues compares
    // numbers that readValues has filled in.
    if (!readTerm(object, &limit, &where, error) || !readValues(object, &limit, where, error)
        || !checkValues(limit, where, error))
        return std::nullopt;
    return limit;
}

// `rule` arrives with its defaults and only the keys present replace them: {"factor": 8} leaves
// the floors at 1 dB and 20 degrees.
bool readJumpRule(const QJsonObject &root, JumpRule *rule, QString *error)
{
    const QJsonValue value = root.value(QLatin1String("jump_rule"));
    if (value.isUndefined())
        return true;
    if (!value.isObject()) {
        *error = tr("\"jump_rule\" is an object such as {\"factor\": 6}");
        return false;
    }
    const QJsonObject object = value.toObject();
    const std::pair<const char *, double *> numbers[] = {
        { "factor", &rule->factor },
        { "min_step_db", &rule->minimumDb },
        { "min_step_deg", &rule->minimumDeg },
        { "phase_noise_db", &rule->phaseNoiseDb },
    };
    for (const auto &[key, target] : numbers) {
        std::optional<double> found;
        if (!readNumber(object, QLatin1String(key), &found, tr("jump_rule"), error))
            return false;
        // Zero is refused as well. With a phase_noise_db of 0, for instance, the jump rule would
        // find no phase jump, since a spread is never below 0.
        if (found && !(*found > 0)) {
            *error = tr("jump_rule: \"%1\" is above 0").arg(QLatin1String(key));
            return false;
        }
        *target = found.value_or(*target);
    }
    return true;
}

bool readHeader(const QJsonObject &root, LimitProfile *profile, QString *error)
{
    std::optional<double> version;
    if (!readNumber(root, QStringLiteral("format_version"), &version, tr("the profile"), error))
        return false;
    // A profile without a version is accepted, and so is an older one; the number is compared as a
    // double, so 1.5 is already too new.
    if (version && *version > FormatVersion) {
        *error = tr("the profile is of format_version %1, newer than this program reads (%2); "
                    "a newer version of the program reads it")
                     .arg(number(*version))
                     .arg(FormatVersion);
        return false;
    }
    for (const char *key : { "name", "comment" }) {
        const QJsonValue text = root.value(QLatin1String(key));
        if (!text.isUndefined() && !text.isString()) {
            *error = tr("\"%1\" is not a text").arg(QLatin1String(key));
            return false;
        }
    }
    // An absent name becomes an empty text, which load later replaces with the file's base name.
    profile->name = root.value(QLatin1String("name")).toString();
    profile->comment = root.value(QLatin1String("comment")).toString();
    std::optional<double> margin;
    if (!readNumber(root, QStringLiteral("warn_margin_db"), &margin, tr("the profile"), error))
        return false;
    if (margin && *margin < 0) {
        *error = tr("warn_margin_db %1 is below 0").arg(number(*margin));
        return false;
    }
    profile->warnMarginDb = margin.value_or(profile->warnMarginDb);
    return readJumpRule(root, &profile->jumpRule, error);
}

} // namespace

const QStringList &kinds()
{
    // Entries must stay in lower case, since readTerm looks up the lowered text, and must be
    // wording found inside the display names, since appliesTo searches for them there.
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
    // Stopping here also protects keyProblem, whose scanner does no syntax checking and counts on
    // well-formed JSON.
    if (parseError.error != QJsonParseError::NoError) {
        return refuse(tr("not valid JSON at %1: %2")
                          .arg(position(json, parseError.offset), parseError.errorString()));
    }
    if (!document.isObject())
        return refuse(tr("a profile is a JSON object with a \"limits\" list"));
    const QJsonObject root = document.object();
    QString error;
    LimitProfile profile;
    // The version first: a newer profile may hold keys this program does not know.
    if (!readHeader(root, &profile, &error))
        return refuse(error);
    // Runs before the limits are read, so a misspelt "max_db" is reported with its line and a
    // suggestion rather than as a limit without a value.
    error = keyProblem(json);
    if (!error.isEmpty())
        return refuse(error);

    const QJsonValue limits = root.value(QLatin1String("limits"));
    // The list has to be there but may be empty, which gives a profile that limits nothing.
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
    // Both branches rely on parse returning either a profile or a message. An unnamed profile
    // takes the file name up to its last dot: "lab.v2.json" becomes "lab.v2".
    if (!result.profile)
        result.error = QStringLiteral("%1: %2").arg(fileName, result.error);
    else if (result.profile->name.isEmpty())
        result.profile->name = QFileInfo(fileName).completeBaseName();
    return result;
}

ProfileResult loadChoice(const QString &choice)
{
    // The match is exact, so a file called just "default" is reached only through a path such as
    // "./default".
    if (choice == DefaultName || choice == WaveguideName) {
        initialiseProfileResources();
        return load(QStringLiteral(":/profiles/%1.json").arg(choice));
    }
    return load(choice);
}

ProfileResult loadDefault()
{
    return loadChoice(DefaultName);
}

} // namespace LimitProfiles

bool Limit::appliesTo(const QString &termName) const
{
    // The kind "load match" applies to "Load Match Port 1" and "Load Match Port 2" alike, while
    // the display name "Load Match Port 2" applies to that term alone.
    return isKind ? termName.contains(term, Qt::CaseInsensitive) : termName == term;
}

bool Limit::covers(double frequencyHz) const
{
    // The extra test with Frequencies::same keeps a sweep point at the edge of the band inside it
    // when the two numbers count as the same frequency without comparing as equal.
    const bool aboveStart
        = !fromHz || frequencyHz >= *fromHz || Frequencies::same(frequencyHz, *fromHz);
    const bool belowEnd = !toHz || frequencyHz <= *toHz || Frequencies::same(frequencyHz, *toHz);
    return aboveStart && belowEnd;
}
