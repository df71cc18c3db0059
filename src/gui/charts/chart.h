// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCharts/QChart>

// A cartesian chart that also scrolls with pan gestures and zooms with pinch gestures.
class Chart : public QtCharts::QChart
{
public:
    explicit Chart(QGraphicsItem *parent = nullptr, Qt::WindowFlags wFlags = {});

protected:
    bool sceneEvent(QEvent *event) override;
};
