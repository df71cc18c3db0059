// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where the window opens, as the geometry of its inside: at the preferred size, centred in the
// screen's available area, where that area holds it with its frame; otherwise as large as the
// area allows, frame included, in each direction that lacks room. Never below the minimum.
QRect openingGeometry(const QSize &preferred, const QSize &minimum, const QRect &available,
                      const QMargins &frame);
