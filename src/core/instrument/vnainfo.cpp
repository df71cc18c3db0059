// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/instrument/vnainfo.h"

#include "core/terms/replyparsing.h"
#include "core/link/scpi.h"

#include <QDebug>

#include <cmath>

namespace {

// These are positions in queryList and in the replies given to setValues(), so their order must
// match the list in the constructor. StartQuery to BandwidthQuery must also keep the order of
// StartRow to BandwidthRow, because one offset maps between them: 5 - 2 = 3, so BandwidthRow, 8,
// leads to query 5.
enum Query {
    IdentityQuery,
    TemperatureQuery,
    StartQuery,
    StopQuery,
    PointsQuery,
    BandwidthQuery,
    KitQuery,
    QueryCount
};

// Editable rows map onto the sweep queries by this offset.
constexpr int RowToQueryOffset = VnaInfo::StartRow - StartQuery;

// The first entry whose list contains the model decides its family. `numberedSensor` makes
// classifyModel() add the sensor number to the temperature query.
struct Family
{
    const char *models;
    const char *name;
    bool numberedSensor;
};

// Each list starts with a blank and separates models by ", ", so that a model field that
// keeps the blank after the identity's comma is found at the start of an entry.
const Family Families[] = {
    { " Z82, Z427, Z07, Z417", "Kelvo", true },
    { " KOZSEL HZ4977/4, KOZSEL HZ4977N, HZ8721, HZ3897", "Mirrow", true },
    { " D4675, D6675, D4667, D6667, N8708, N8718, N8417, N8728, N8629, ND8757, N3897, W8728, "
      "W8757, W8417, KOZSEL-172/4, KOZSEL-142/4, KOZSEL-972/4, D2667, D2675, N8721",
      "Ostin", false },
    { " KOZSEL 171/4, D4275, D6275, D4267, D6267, D2267, D2275", "Quenby", false },
};

// Blanks inside the text go too, so " KOZSEL 171/4" becomes "KOZSEL171/4", a form for display that
// Families would no longer match.
QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString wholeNumber(double value)
{
    return QString::number(std::round(value), 'g', 6);
}

} // namespace

// The names follow the order of Row, the queries that of Query. The values start as empty rows, so
// that a row can be set by index before the first full reading.
VnaInfo::VnaInfo()
    : nameList { QStringLiteral("VNA Type"),       QStringLiteral("Model"),
                 QStringLiteral("Serial Number"),  QStringLiteral("Software Version"),
                 QStringLiteral("Temperature"),    QStringLiteral("Start Frequency"),
                 QStringLiteral("Stop Frequency"), QStringLiteral("Points"),
                 QStringLiteral("IF Bandwidth"),   QStringLiteral("Demo Mode"),
                 QStringLiteral("Calibration Kit") }
    , queryList { Scpi::Identity, Scpi::Temperature, Scpi::StartFrequency,     Scpi::StopFrequency,
                  Scpi::Points,   Scpi::IfBandwidth, Scpi::CalibrationKitLabel }
{
    clearValues();
}

void VnaInfo::clearValues()
{
    valueList = QStringList();
    for (int row = 0; row < RowCount; ++row)
        valueList.append(QString());
}

// A list of the wrong length leaves the table as it was; an empty reply within a full list just
// leaves its own rows empty.
void VnaInfo::setValues(const QStringList &replies)
{
    if (replies.size() != QueryCount) {
        qDebug() << "List has wrong number of inputs.";
        return;
    }
    // The rows are emptied first because setIdentity() and setTemperature() return early on a
    // reply they cannot use, which would leave the previous reading's text standing.
    clearValues();
    setIdentity(replies.at(IdentityQuery));
    setTemperature(replies.at(TemperatureQuery));
    valueList[StartRow] = formatFrequency(replies.at(StartQuery));
    valueList[StopRow] = formatFrequency(replies.at(StopQuery));
    valueList[PointsRow] = ReplyParsing::withoutLineEnd(replies.at(PointsQuery));
    valueList[BandwidthRow] = formatFrequency(replies.at(BandwidthQuery));
    valueList[KitRow] = ReplyParsing::withoutLineEnd(replies.at(KitQuery));
}

void VnaInfo::setIdentity(const QString &reply)
{
    if (reply.isEmpty())
        return;
    // Manufacturer, model, serial number, software version; an instrument that sends fewer
    // fields leaves the rows of the missing ones empty.
    const QStringList fields = ReplyParsing::withoutLineEnd(reply).split(QLatin1Char(','));
    // The field goes in with its leading blank: "Maker, HZ8721,123,1.0" gives " HZ8721", which the
    // second list contains, while the loop below stores "HZ8721" for display.
    if (fields.size() > 1)
        valueList[TypeRow] = classifyModel(fields.at(1));
    for (int field = 1; field <= 3 && field < fields.size(); ++field)
        valueList[ModelRow + field - 1] = withoutBlanks(fields.at(field));
    // This must follow the loop, which fills the serial row read here.
    if (fields.size() > 2)
        valueList[DemoRow] = demoMode(valueList.at(SerialRow));
}

QString VnaInfo::classifyModel(const QString &model)
{
    for (const Family &family : Families) {
        if (!QLatin1String(family.models).contains(model))
            continue;
        QString &temperatureQuery = queryList[TemperatureQuery];
        // The query is changed in queryList itself, so the next reading uses it. One that already
        // ends in 1 is left alone, since each identity reply leads here again.
        if (family.numberedSensor && !temperatureQuery.endsWith(QLatin1Char('1')))
            temperatureQuery += Scpi::SensorNumber;
        return QLatin1String(family.name);
    }
    return model.contains(QLatin1String("PXI")) ? QStringLiteral("PXI")
                                                : QStringLiteral("Unidentified");
}

// Six zeros in a row anywhere in the serial number mean demo mode: "AB000000" gives ON, "AB00000"
// gives OFF.
QString VnaInfo::demoMode(const QString &serial)
{
    if (serial.isEmpty())
        return QString();
    return serial.contains(QLatin1String("000000")) ? QStringLiteral("ON") : QStringLiteral("OFF");
}

void VnaInfo::setTemperature(const QString &reply)
{
    bool ok = false;
    const double celsius = reply.toDouble(&ok);
    if (!ok) {
        qDebug() << "Error: Temperature could not parse!";
        return;
    }
    valueList[TemperatureRow] = wholeNumber(celsius) + QStringLiteral("\u00B0C");
}

// The scaled value keeps up to six significant digits, so that 8.5 GHz does not show as 9 GHz
// and an edit of a fraction of the unit can be seen to have taken effect.
QString VnaInfo::formatFrequency(const QString &text)
{
    bool ok = false;
    const double hertz = text.toDouble(&ok);
    if (!ok)
        return ReplyParsing::withoutLineEnd(text);
    const auto scaled = [](double value, const char *unit) {
        return QString::number(value, 'g', 6) + QLatin1String(unit);
    };
    // The unit is chosen before rounding, so 999999999.9 is shown as "1000MHz", not as "1GHz".
    if (hertz >= 1e9)
        return scaled(hertz / 1e9, "GHz");
    if (hertz >= 1e6)
        return scaled(hertz / 1e6, "MHz");
    if (hertz >= 1e3)
        return scaled(hertz / 1e3, "kHz");
    return scaled(hertz, "Hz");
}

// Points are a count and must not be scaled: 1601 would turn into "1.601kHz". The other editable
// rows are formatted as in setValues(), so an edited row looks the same as after a full reading.
QString VnaInfo::readBackText(int row, const QString &reply)
{
    return row == PointsRow ? ReplyParsing::withoutLineEnd(reply) : formatFrequency(reply);
}

bool VnaInfo::isEditableRow(int row)
{
    return row >= StartRow && row <= BandwidthRow;
}

// The row check also keeps the index within queryList; rows 5 to 8 give queries 2 to 5.
QString VnaInfo::queryForRow(int row) const
{
    return isEditableRow(row) ? queryList.at(row - RowToQueryOffset) : QString();
}
