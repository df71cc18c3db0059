// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/history/storedbanner.h"

#include "core/instrument/identity.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsTextItem>
#include <QStringList>
#include <QtCharts/QChart>

#include <algorithm>

namespace StoredBanner {

// Puts one text item on a chart to mark it as showing a stored reading. The item itself is the
// only state: mark creates, updates or deletes it, and of reads it back, both finding it by this
// name among the chart's items.
const char ObjectName[] = "storedReadingBanner";

namespace {

constexpr qreal BannerZ = 12;
constexpr qreal Inset = 4;

QGraphicsTextItem *bannerOf(const QtCharts::QChart *chart)
{
    // An item's parent item is not its parent object: the chart's items are searched.
    for (QGraphicsItem *item : chart->childItems()) {
        auto *banner = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (banner && banner->objectName() == QLatin1String(ObjectName))
            return banner;
    }
    return nullptr;
}

void place(QtCharts::QChart *chart, QGraphicsTextItem *banner)
{
    const QRectF plot = chart->plotArea();
    // The inset is taken from both sides: a plot 400 wide gives 392. The floor of 0 matters
    // because a width of -1 would turn wrapping off.
    banner->setTextWidth(std::max<qreal>(0, plot.width() - 2 * Inset));
    banner->setPos(plot.topLeft() + QPointF(Inset, Inset));
}

} // namespace

QString text(const QDateTime &completedAt, const InstrumentIdentity &identity)
{
    QStringList fields;
    for (const QString &field : { identity.maker, identity.model, identity.serial }) {
        if (!field.isEmpty())
            fields.append(field);
    }
    // Both values go in with one arg call, so a "%1" inside an instrument's fields stays as it is.
    return QStringLiteral("Stored reading of %1 from %2")
        .arg(completedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             fields.join(QLatin1Char(' ')));
}

// The chart must not be null here, unlike in of.
void mark(QtCharts::QChart *chart, const QString &text)
{
    QGraphicsTextItem *banner = bannerOf(chart);
    if (text.isEmpty()) {
        delete banner;
        return;
    }
    if (!banner) {
        banner = new QGraphicsTextItem(chart);
        banner->setObjectName(QLatin1String(ObjectName));
        banner->setZValue(BannerZ);
        banner->setDefaultTextColor(QColor(230, 120, 0));
        QFont font = banner->font();
        font.setBold(true);
        banner->setFont(font);
        // With the banner as context object, deleting it also ends the connection.
        QObject::connect(chart, &QtCharts::QChart::plotAreaChanged, banner,
                         [chart, banner] { place(chart, banner); });
    }
    banner->setPlainText(text);
    place(chart, banner);
}

QString of(const QtCharts::QChart *chart)
{
    const QGraphicsTextItem *banner = chart ? bannerOf(chart) : nullptr;
    return banner ? banner->toPlainText() : QString();
}

} // namespace StoredBanner
