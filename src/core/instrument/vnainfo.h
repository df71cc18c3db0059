// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The instrument's identity and main sweep settings as shown in the information table:
// the queries that read them, and the display texts made from their replies.
class VnaInfo
{
public:
    enum Row {
        TypeRow,
        ModelRow,
        SerialRow,
        VersionRow,
        TemperatureRow,
        StartRow,
        StopRow,
        PointsRow,
        BandwidthRow,
        DemoRow,
        KitRow,
        RowCount
    };

    VnaInfo();

    QStringList names() const { return nameList; }
    QStringList queries() const { return queryList; }
    QStringList values() const { return valueList; }

    // Takes the replies to queries() in their order and rebuilds values().
    void setValues(const QStringList &replies);
    void clearValues();
    void setIdentity(const QString &reply);
    // The software family of a model; finding a family that reads its temperature sensor by
    // number switches the temperature query to that form for every later reading.
    QString classifyModel(const QString &model);
    void setTemperature(const QString &reply);

    static QString demoMode(const QString &serial);
    static QString formatFrequency(const QString &text);
    // What an editable row shows of the instrument's reply when it reads the setting back.
    static QString readBackText(int row, const QString &reply);

    // Rows whose value the user may change on the instrument, and the query that reads it.
    static bool isEditableRow(int row);
    QString queryForRow(int row) const;

private:
    QStringList nameList;
    QStringList queryList;
    QStringList valueList;
};
