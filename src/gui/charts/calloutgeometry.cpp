// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/calloutgeometry.h"

#include <QtGlobal>

#include <cmath>

namespace {

const qreal TextMargin = 5.0;
const QPointF OffsetFromAnchor(10.0, -50.0);
const qreal PointerNear = 10.0;
const qreal PointerFar = 20.0;

// QString::number always uses the C locale, so the decimal point cannot follow the user's.
QString generalFormat(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QString calloutLabel(const QPointF &value)
{
    return QStringLiteral("X: %1 \nY: %2 ").arg(generalFormat(value.x()), generalFormat(value.y()));
}

QPointF calloutPosition(const QPointF &anchorPosition)
{
    return anchorPosition + OffsetFromAnchor;
}

QRectF calloutTextRect(const QRectF &measuredText)
{
    return measuredText.translated(TextMargin, TextMargin);
}

QRectF calloutFrame(const QRectF &textRect)
{
    return textRect.adjusted(-TextMargin, -TextMargin, TextMargin, TextMargin);
}

QRectF calloutBounds(const QRectF &frame, const QPointF &anchor)
{
    QRectF bounds;
    bounds.setLeft(qMin(frame.left(), anchor.x()));
    bounds.setRight(qMax(frame.right(), anchor.x()));
    bounds.setTop(qMin(frame.top(), anchor.y()));
    bounds.setBottom(qMax(frame.bottom(), anchor.y()));
    return bounds;
}

std::optional<QLineF> calloutPointerBase(const QRectF &frame, const QPointF &anchor,
                                         bool anchorIsValueOrigin)
{
    if (anchorIsValueOrigin || frame.contains(anchor))
        return std::nullopt;

    const qreal centreX = frame.left() + frame.width() / 2;
    const qreal centreY = frame.top() + frame.height() / 2;

    const int above = anchor.y() <= frame.top();
    const int aboveCentre = frame.top() < anchor.y() && anchor.y() <= centreY;
    const int belowCentre = centreY < anchor.y() && anchor.y() <= frame.bottom();
    const int below = anchor.y() > frame.bottom();
    const int onLeft = anchor.x() <= frame.left();
    const int leftOfCentre = frame.left() < anchor.x() && anchor.x() <= centreX;
    const int rightOfCentre = centreX < anchor.x() && anchor.x() <= frame.right();
    const int onRight = anchor.x() > frame.right();

    // The balloon corner (or edge start) nearest the anchor; the base is laid 10 to 20
    // pixels from it along the edge that faces the anchor.
    const qreal x = frame.left() + (onRight + rightOfCentre) * frame.width();
    const qreal y = frame.top() + (below + belowCentre) * frame.height();

    // Off a corner the pointer leaves through the edge the anchor is farther away from,
    // so it never runs along the balloon's outline.
    const bool corner = (above || below) && (onLeft || onRight);
    const bool vertical = std::abs(anchor.x() - x) > std::abs(anchor.y() - y);
    const int h = corner && !vertical;
    const int v = corner && vertical;

    const QPointF first(x + PointerNear * leftOfCentre - PointerFar * rightOfCentre
                            + h * (PointerNear * onLeft - PointerFar * onRight),
                        y + PointerNear * aboveCentre - PointerFar * belowCentre
                            + v * (PointerNear * above - PointerFar * below));
    const QPointF second(x + PointerFar * leftOfCentre - PointerNear * rightOfCentre
                             + h * (PointerFar * onLeft - PointerNear * onRight),
                         y + PointerFar * aboveCentre - PointerNear * belowCentre
                             + v * (PointerFar * above - PointerNear * below));
    return QLineF(first, second);
}
