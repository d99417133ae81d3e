// SPDX-FileCopyrightText: 2026 Yelkora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the program icon: a green fir tree hung with red, blue, yellow and green lights on a
// transparent background. Each size is drawn at its own pixel size with its own amount of
// detail (tiers, lights, glow), and the straight edges fall on whole pixels, so the small
// sizes stay crisp instead of being a blurred copy of the large one.
//
// Usage: yelkora-icongen <output folder>   writes yelkora-<N>.png for every size, and
// yelkora.svg, the scalable icon, drawn as the largest size is.
#include <cmath>
#include <cstdio>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <utility>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 96, 128, 256};
// The scalable icon's own size, which its shapes are laid out for.
constexpr int kScalableSize = 256;

// clang-format off
const QColor kNeedleLight  {0x5c, 0xc2, 0x4a};
const QColor kNeedle       {0x2a, 0x8f, 0x32};
const QColor kNeedleDark   {0x14, 0x5c, 0x24};
const QColor kOutline      {0x0b, 0x38, 0x17};
const QColor kTrunk        {0x8a, 0x55, 0x2b};
const QColor kTrunkDark    {0x5a, 0x34, 0x18};
const QColor kStar         {0xff, 0xd8, 0x3a};
const QColor kStarEdge     {0xc2, 0x7a, 0x0a};
const QColor kLightColours[] = {
    {0xff, 0x33, 0x33},  // red
    {0x3d, 0x8b, 0xff},  // blue
    {0xff, 0xd0, 0x1f},  // yellow
    {0x9d, 0xff, 0x4a},  // green: a bright lime, so it still reads as a light on the needles
};
const QColor kFringe       {0x0a, 0x30, 0x12, 110};
// clang-format on
constexpr double kNeedleStop = 0.45; // where the needles' shade is at its middle tone

// How much to draw at one pixel size.
struct Detail {
    int tiers;          // stacked needle tiers
    double lightRadius; // core radius of a light, pixels
    bool glow;          // soft halo around each light
    bool star;          // a star on the tip (else a yellow light)
    bool scallops;      // drooping lower edges of the tiers
    double outline;     // outline width, pixels
    bool fringe;        // a darker band along each tier's lower edge
};

Detail detailFor(int n) {
    if (n <= 16)
        return {2, 1.0, false, false, false, 1.0, false};
    if (n <= 24)
        return {3, 1.25, false, false, false, 1.0, false};
    if (n <= 32)
        return {3, 1.5, false, true, false, 1.0, false};
    if (n <= 48)
        return {3, 2.0, true, true, true, 1.25, true};
    return {4, n / 26.0, true, true, true, n / 44.0, true};
}

struct Light {
    QPointF centre;
    QColor colour;
};

// One tier: apex at the top centre, a lower edge at `bottom` reaching `halfWidth` either side.
struct Tier {
    double top;
    double bottom;
    double halfWidth;
};

double snap(double v) {
    return std::round(v);
}

// The fringe's band: from a third of the tier's height above its lower edge to just below it.
QRectF fringeArea(const Tier& t, int n) {
    return QRectF(0, t.top, n, t.bottom - t.top + 4);
}
double fringeStart(const Tier& t) {
    return (t.bottom - t.top) * 0.65;
}

QPainterPath tierPath(Tier t, double cx, const Detail& d) {
    // A one-pixel outline centred on a pixel row covers it whole instead of two rows by half.
    if (d.outline == 1.0)
        t.bottom -= 0.5;
    QPainterPath path;
    path.moveTo(cx, t.top);
    path.lineTo(cx + t.halfWidth, t.bottom);
    if (d.scallops) {
        // Three soft swags along the lower edge, like branch tips hanging down.
        constexpr int kSwags = 3;
        const double step = 2.0 * t.halfWidth / kSwags;
        const double sag = std::max(1.0, t.halfWidth * 0.09);
        for (int i = 0; i < kSwags; ++i) {
            const double x0 = cx + t.halfWidth - i * step;
            const double x1 = x0 - step;
            path.quadTo((x0 + x1) / 2, t.bottom + sag * 0.6, x1, t.bottom);
        }
    } else {
        path.lineTo(cx - t.halfWidth, t.bottom);
    }
    path.closeSubpath();
    return path;
}

QPainterPath starPath(QPointF c, double r) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.45;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    return star;
}

std::vector<std::pair<double, QColor>> starStops() {
    return {{0, QColor(0xff, 0xf6, 0xc0)}, {0.5, kStar}, {1, kStarEdge.lighter(120)}};
}

void drawStar(QPainter& p, QPointF c, double r, double outline) {
    QRadialGradient fill(c - QPointF(r * 0.2, r * 0.3), r * 1.2);
    for (const auto& [at, colour] : starStops())
        fill.setColorAt(at, colour);
    p.setPen(QPen(kStarEdge, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(starPath(c, r));
}

void drawLight(QPainter& p, const Light& l, const Detail& d) {
    const double r = d.lightRadius;
    if (d.glow) {
        QRadialGradient halo(l.centre, r * 2.6);
        QColor inner = l.colour;
        inner.setAlphaF(0.55);
        QColor outer = l.colour;
        outer.setAlphaF(0.0);
        halo.setColorAt(0, inner);
        halo.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(l.centre, r * 2.6, r * 2.6);

        QRadialGradient bulb(l.centre - QPointF(r * 0.35, r * 0.35), r * 1.1);
        bulb.setColorAt(0, Qt::white);
        bulb.setColorAt(0.35, l.colour.lighter(130));
        bulb.setColorAt(1, l.colour.darker(115));
        p.setBrush(bulb);
        p.drawEllipse(l.centre, r, r);
    } else if (r <= 1.0) {
        // The smallest size: a 2 x 2 pixel bulb with one bright pixel for its shine.
        const QPointF corner = l.centre - QPointF(1, 1);
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(corner, QSizeF(2, 2)), l.colour);
        p.fillRect(QRectF(corner, QSizeF(1, 1)), l.colour.lighter(140));
    } else {
        // Small sizes: a solid dot with a darker rim, whole pixels, no blur.
        p.setPen(Qt::NoPen);
        p.setBrush(l.colour.darker(150));
        p.drawEllipse(l.centre, r + 0.5, r + 0.5);
        p.setBrush(l.colour);
        p.drawEllipse(l.centre, r, r);
    }
}

// Where everything goes at one pixel size.
struct IconLayout {
    int size;
    Detail detail;
    double cx;
    double treeTop;
    QRectF trunk;
    std::vector<Tier> tiers; // top tier first
    std::vector<Light> lights;
    QPointF starCentre; // with a star
    double starRadius;
    double starOutline;
};

IconLayout layoutFor(int n) {
    IconLayout l{};
    l.size = n;
    l.detail = detailFor(n);
    const Detail& d = l.detail;
    l.cx = n / 2.0;
    const double cx = l.cx;
    const double margin = n <= 24 ? 0.0 : n / 32.0;
    const double tipSpace = d.star ? n * 0.16 : (n <= 16 ? 1.0 : 2.0);
    const double trunkHeight = std::max(2.0, snap(n * 0.13));
    l.treeTop = snap(margin + tipSpace);
    const double treeBottom = snap(n - margin - trunkHeight);
    const double maxHalf = n / 2.0 - margin - (n <= 24 ? 0.0 : 0.5);

    // Tiers overlap: each starts inside the one above and ends lower and wider.
    const double span = treeBottom - l.treeTop;
    for (int i = 0; i < d.tiers; ++i) {
        const double f0 = double(i) / d.tiers;
        const double f1 = double(i + 1) / d.tiers;
        Tier t;
        t.top = snap(l.treeTop + span * 0.7 * f0);
        t.bottom = snap(l.treeTop + span * f1);
        t.halfWidth = snap(maxHalf * (0.42 + 0.58 * f1));
        l.tiers.push_back(t);
    }

    const double trunkHalf = std::max(1.0, snap(n * 0.07));
    l.trunk = QRectF(cx - trunkHalf, treeBottom - 1, 2 * trunkHalf, n - margin - treeBottom + 1);

    // Lights along each tier's lower part, colours cycling so neighbours always differ.
    int colour = 0;
    for (int i = 0; i < d.tiers; ++i) {
        const Tier& t = l.tiers[size_t(i)];
        const double h = t.bottom - t.top;
        const int count = n <= 16 ? 2 : (n <= 32 ? 2 + i : 3 + i);
        const double y = t.top + h * (n <= 16 ? 0.68 : 0.72);
        const double halfAtY = t.halfWidth * (y - t.top) / h;
        const double usable = halfAtY - d.lightRadius * (n <= 16 ? 1.6 : 2.0);
        for (int k = 0; k < count; ++k) {
            const double f = count == 1 ? 0.5 : double(k) / (count - 1);
            double x = cx - usable + 2 * usable * f;
            // Lights hang on a drooping garland: lower towards the middle.
            double yy = y + (n >= 48 ? h * 0.10 * std::sin(M_PI * f) : 0.0);
            if (!d.glow) {
                // Small sizes: centre the dot on a pixel (or, for 2 x 2 bulbs, on a pixel
                // corner) so it stays sharp.
                const double offset = d.lightRadius <= 1.0 ? 0.0 : 0.5;
                x = std::floor(x) + offset;
                yy = std::floor(yy) + offset;
            }
            l.lights.push_back({QPointF(x, yy), kLightColours[colour++ % 4]});
        }
        if (n <= 16 && i == 0)
            colour = 2; // the top tier's pair is red and blue; the lower pair yellow and green
    }

    l.starRadius = n * 0.11;
    l.starCentre = QPointF(cx, l.treeTop - l.starRadius * 0.15);
    l.starOutline = std::max(0.8, n / 64.0);
    return l;
}

QImage drawIcon(int n) {
    const IconLayout l = layoutFor(n);
    const Detail& d = l.detail;
    const double cx = l.cx;
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bark(l.trunk.topLeft(), l.trunk.topRight());
    bark.setColorAt(0, kTrunk);
    bark.setColorAt(1, kTrunkDark);
    p.setPen(Qt::NoPen);
    p.setBrush(bark);
    p.drawRect(l.trunk);

    // Needles, from the lowest tier up, so each upper tier lies over the one below.
    for (auto t = l.tiers.rbegin(); t != l.tiers.rend(); ++t) {
        const QPainterPath path = tierPath(*t, cx, d);
        QLinearGradient shade(cx - t->halfWidth, 0, cx + t->halfWidth, 0);
        shade.setColorAt(0.0, kNeedleLight);
        shade.setColorAt(kNeedleStop, kNeedle);
        shade.setColorAt(1.0, kNeedleDark);
        p.setPen(QPen(kOutline, d.outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(shade);
        p.drawPath(path);
        if (d.fringe) {
            // A lighter fringe along the lower edge gives the tier some depth.
            p.save();
            p.setClipPath(path);
            const QRectF area = fringeArea(*t, n);
            QLinearGradient fringe(0, area.top() + fringeStart(*t), 0, t->bottom + 2);
            fringe.setColorAt(0, QColor(0, 0, 0, 0));
            fringe.setColorAt(1, kFringe);
            p.setPen(Qt::NoPen);
            p.setBrush(fringe);
            p.drawRect(area);
            p.restore();
        }
    }

    for (const Light& light : l.lights)
        drawLight(p, light, d);

    // The tip: a star, or at the smallest sizes a yellow light.
    if (d.star) {
        drawStar(p, l.starCentre, l.starRadius, l.starOutline);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kStarEdge);
        p.drawRect(QRectF(cx - 1, 0, 2, l.treeTop + 1));
        p.setBrush(kStar);
        p.drawRect(QRectF(cx - 1, 0, 2, l.treeTop));
    }
    p.end();
    return image;
}

// The scalable icon: the largest detail, written as SVG shapes from the same layout, so a
// renderer draws at 256 px what drawIcon(256) draws.
class Svg {
public:
    QString icon(int n) {
        const IconLayout l = layoutFor(n);
        const Detail& d = l.detail;
        const double cx = l.cx;
        QString body;
        body +=
            QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                .arg(num(l.trunk.x()), num(l.trunk.y()), num(l.trunk.width()),
                     num(l.trunk.height()),
                     linear(l.trunk.topLeft(), l.trunk.topRight(), {{0, kTrunk}, {1, kTrunkDark}}));
        for (auto t = l.tiers.rbegin(); t != l.tiers.rend(); ++t) {
            const QString path = pathData(tierPath(*t, cx, d));
            const QString shade =
                linear({cx - t->halfWidth, 0}, {cx + t->halfWidth, 0},
                       {{0, kNeedleLight}, {kNeedleStop, kNeedle}, {1, kNeedleDark}});
            body += QStringLiteral("  <path d=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-width=\"%4\" "
                                   "stroke-linejoin=\"miter\" stroke-linecap=\"square\"/>\n")
                        .arg(path, shade, kOutline.name(), num(d.outline));
            const QString clip = QStringLiteral("clip%1").arg(m_ids++);
            m_defs += QStringLiteral("    <clipPath id=\"%1\"><path d=\"%2\"/></clipPath>\n")
                          .arg(clip, path);
            const QRectF area = fringeArea(*t, n);
            QColor clear = kFringe;
            clear.setAlpha(0);
            const QString fringe = linear({0, area.top() + fringeStart(*t)}, {0, t->bottom + 2},
                                          {{0, clear}, {1, kFringe}});
            body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                   "fill=\"%5\" clip-path=\"url(#%6)\"/>\n")
                        .arg(num(area.x()), num(area.y()), num(area.width()), num(area.height()),
                             fringe, clip);
        }
        for (const Light& light : l.lights) {
            const double r = d.lightRadius;
            QColor inner = light.colour;
            inner.setAlphaF(0.55);
            QColor outer = light.colour;
            outer.setAlphaF(0.0);
            body += circle(light.centre, r * 2.6,
                           radial(light.centre, r * 2.6, {{0, inner}, {1, outer}}));
            body += circle(light.centre, r,
                           radial(light.centre - QPointF(r * 0.35, r * 0.35), r * 1.1,
                                  {{0, Qt::white},
                                   {0.35, light.colour.lighter(130)},
                                   {1, light.colour.darker(115)}}));
        }
        const double r = l.starRadius;
        body += QStringLiteral("  <path d=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-width=\"%4\" "
                               "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n")
                    .arg(pathData(starPath(l.starCentre, r)),
                         radial(l.starCentre - QPointF(r * 0.2, r * 0.3), r * 1.2, starStops()),
                         kStarEdge.name(), num(l.starOutline));
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!-- SPDX-FileCopyrightText: 2026 Yelkora developers -->\n"
                              "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
                              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                              "height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                              "  <defs>\n%2  </defs>\n%3</svg>\n")
            .arg(n)
            .arg(m_defs, body);
    }

private:
    using Stops = std::vector<std::pair<double, QColor>>;

    static QString num(double v) { return QString::number(v, 'g', 7); }

    static QString pathData(const QPainterPath& path) {
        QString data;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::MoveToElement)
                data += QStringLiteral("M%1 %2").arg(num(e.x), num(e.y));
            else if (e.type == QPainterPath::LineToElement)
                data += QStringLiteral("L%1 %2").arg(num(e.x), num(e.y));
            else if (e.type == QPainterPath::CurveToElement)
                data += QStringLiteral("C%1 %2").arg(num(e.x), num(e.y));
            else
                data += QStringLiteral(" %1 %2").arg(num(e.x), num(e.y));
        }
        return data + QLatin1Char('Z');
    }

    QString stops(const Stops& list) const {
        QString out;
        for (const auto& [at, colour] : list)
            out += QStringLiteral("<stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\"/>")
                       .arg(num(at), colour.name(QColor::HexRgb), num(colour.alphaF()));
        return out;
    }

    QString linear(QPointF from, QPointF to, const Stops& list) {
        const QString id = QStringLiteral("g%1").arg(m_ids++);
        m_defs += QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                                 "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">%6</linearGradient>\n")
                      .arg(id, num(from.x()), num(from.y()), num(to.x()), num(to.y()), stops(list));
        return QStringLiteral("url(#%1)").arg(id);
    }

    QString radial(QPointF centre, double radius, const Stops& list) {
        const QString id = QStringLiteral("g%1").arg(m_ids++);
        m_defs += QStringLiteral("    <radialGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                                 "cx=\"%2\" cy=\"%3\" r=\"%4\">%5</radialGradient>\n")
                      .arg(id, num(centre.x()), num(centre.y()), num(radius), stops(list));
        return QStringLiteral("url(#%1)").arg(id);
    }

    static QString circle(QPointF centre, double radius, const QString& fill) {
        return QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
            .arg(num(centre.x()), num(centre.y()), num(radius), fill);
    }

    QString m_defs;
    int m_ids = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    for (const int n : kSizes) {
        const QString path = out.filePath(QStringLiteral("yelkora-%1.png").arg(n));
        if (!drawIcon(n).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile svg(out.filePath(QStringLiteral("yelkora.svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(Svg().icon(kScalableSize).toUtf8()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
