// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/window/windowsize.h"

QRect openingGeometry(const QSize &preferred, const QSize &minimum, const QRect &available,
                      const QMargins &frame)
{
    const QRect room = available.marginsRemoved(frame);
    const QSize size = preferred.boundedTo(room.size()).expandedTo(minimum);
    // Centred; a window larger than the area keeps its title bar on the screen.
    const int left = room.left() + qMax(0, (room.width() - size.width()) / 2);
    const int top = room.top() + qMax(0, (room.height() - size.height()) / 2);
    return QRect(QPoint(left, top), size);
}
