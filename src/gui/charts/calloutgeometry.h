// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Text and placement of a chart callout, free of painting so that the item only draws
// what these functions decide. All rectangles and points are in the callout's item
// coordinates unless stated otherwise.

// The balloon text for a point in value coordinates: both numbers in the general format
// with six significant digits and "." as decimal point, whatever the default locale.
QString calloutLabel(const QPointF &value);

// Where the callout's origin goes for an anchor at anchorPosition (parent coordinates):
// right of and above the point, so the balloon does not cover it.
QPointF calloutPosition(const QPointF &anchorPosition);

// The text rectangle for a measured text rectangle: inset from the item's origin.
QRectF calloutTextRect(const QRectF &measuredText);

// The balloon around a text rectangle.
QRectF calloutFrame(const QRectF &textRect);

// The area the callout covers: its balloon together with the anchored point.
QRectF calloutBounds(const QRectF &frame, const QPointF &anchor);

// The base of the triangular pointer from the balloon towards the anchor, as a line from
// the first to the second base point on the balloon's edge. There is no pointer when the
// anchor lies on or inside the balloon, or when it stands for the value origin (0, 0),
// which the caller knows from the value coordinates and passes as anchorIsValueOrigin.
std::optional<QLineF> calloutPointerBase(const QRectF &frame, const QPointF &anchor,
                                         bool anchorIsValueOrigin);
