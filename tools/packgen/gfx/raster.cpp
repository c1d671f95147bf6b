// The raster toolkit: colours, layers, distance shapes, painting, cutting and noise.
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

// Draws anti-aliased pictures in software and converts them to 8-bit images. A Shape gives a
// distance and a Paint a colour for a point; Fill samples both at pixel centres and blends the
// result into a Layer of premultiplied floats, so later fills cover earlier ones. A finished layer
// leaves through Flatten, CutToKey or Compose, which quantise with ToRgb. In keyed images kKey
// marks an empty pixel, and ToRgb keeps drawn colours off it. The noise functions depend on their
// arguments alone, so a picture built from them can be repeated exactly.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

Col Hex(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f};
}

Col Mix(Col a, Col b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Col Scale(Col c, float f) { return {c.r * f, c.g * f, c.b * f}; }

Col Ramp(Col dark, Col mid, Col light, float t) {
    t = Clamp01(t);
    // Each half of t is stretched to a full blend: t = 0.75 gives Mix(mid, light, 0.5), and at 0.5
    // both halves meet in mid.
    return t < 0.5f ? Mix(dark, mid, t * 2.0f) : Mix(mid, light, (t - 0.5f) * 2.0f);
}

Rgb ToRgb(Col c) {
    auto q = [](float v) {
        return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
    };
    Rgb out = {q(c.r), q(c.g), q(c.b)};
    if (out == kKey) out.g = 1;  // a drawn colour must never read as transparent
    return out;
}

Col FromRgb(Rgb c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f};
}

Image::Image(int width, int height, Rgb fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

Layer::Layer(int width, int height)
    : w(width), h(height), px(static_cast<size_t>(width) * height, Px{0, 0, 0, 0}) {}

// Source-over on premultiplied values: the old pixel keeps the share 1 - a. Two blends with a =
// 0.5 on an empty pixel give coverage 0.5 and then 0.75. Points outside the layer are ignored, so
// callers need not clip.
void Layer::Blend(int x, int y, Col c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f) return;
    a = Clamp01(a);
    Px& p = at(x, y);
    p.r = c.r * a + p.r * (1.0f - a);
    p.g = c.g * a + p.g * (1.0f - a);
    p.b = c.b * a + p.b * (1.0f - a);
    p.a = a + p.a * (1.0f - a);
}

namespace sdf {

Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return Length(x - cx, y - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry, float angle) {
    const float ca = std::cos(angle), sa = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // Turns the point by -angle into the ellipse's own axes, so the rest can treat it as
        // unrotated.
        const float px = dx * ca + dy * sa, py = -dx * sa + dy * ca;
        const float k0 = Length(px / rx, py / ry);
        const float k1 = Length(px / (rx * rx), py / (ry * ry));
        // At the centre both lengths are zero and the division below would fail, so the smaller
        // radius stands in as the depth.
        if (k1 < 1e-6f) return -std::min(rx, ry);
        // An estimate of the distance, exact for a circle: with both radii 10 and a point 20 away,
        // k0 = 2 and k1 = 0.2, giving 10.
        return k0 * (k0 - 1.0f) / k1;
    };
}

Shape Box(float cx, float cy, float hw, float hh, float radius) {
    return [=](float x, float y) {
        // The half sizes include the rounding. With hw = 10 and radius = 2, a point 10 to the side
        // on the centre line has qx = 2, and taking off the radius gives 0, so rounding does not
        // widen the box.
        const float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
               radius;
    };
}

Shape Segment(float ax, float ay, float bx, float by, float radius) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
        const float len2 = vx * vx + vy * vy;
        // Clamping t to the ends gives round caps; a segment of zero length uses t = 0 and becomes
        // a circle.
        const float t = len2 > 0.0f ? Clamp01((px * vx + py * vy) / len2) : 0.0f;
        return Length(px - vx * t, py - vy * t) - radius;
    };
}

// Takes the corners as x, y pairs and closes the outline itself, j starting at the last corner.
// The distance is that to the nearest edge, and its sign comes from counting edge crossings. An
// empty list stays at 1e9 and so covers nothing.
Shape Polygon(std::vector<float> xy) {
    return [pts = std::move(xy)](float x, float y) {
        const size_t n = pts.size() / 2;
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
            const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            const float len2 = ex * ex + ey * ey;
            const float t = len2 > 0.0f ? Clamp01((wx * ex + wy * ey) / len2) : 0.0f;
            d = std::min(d, Length(wx - ex * t, wy - ey * t));
            // The first test passes only when the edge's ends lie on different sides of y, so yj -
            // yi cannot be zero in the division. An odd number of crossings on one side of the
            // point means it is inside.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Shape Ring(float cx, float cy, float r, float halfThickness) {
    return [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - r) - halfThickness; };
}

Shape Union(Shape a, Shape b) {
    // The closures hold copies of both operands, so the combined shape stays valid after the
    // originals are gone.
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
    // Negating b swaps its inside and outside, so the result is negative only within a and outside
    // b.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape Offset(Shape a, float by) {
    return [=](float x, float y) { return a(x, y) - by; };
}

}  // namespace sdf

Paint Solid(Col c) {
    return [=](float, float) { return c; };
}

void FillIn(Layer& layer, int x0, int y0, int x1, int y1, const Shape& s, const Paint& p,
            float opacity) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, layer.w);
    y1 = std::min(y1, layer.h);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // The edge ramp is one pixel wide: distance -0.5 or less gives full coverage, 0 gives
            // half, and 0.5 or more gives none. This relies on shapes measuring in pixels.
            const float cover = Clamp01(0.5f - s(fx, fy)) * opacity;
            if (cover > 0.0f) layer.Blend(x, y, p(fx, fy), cover);
        }
    }
}

void Fill(Layer& layer, const Shape& s, const Paint& p, float opacity) {
    FillIn(layer, 0, 0, layer.w, layer.h, s, p, opacity);
}

float DomeLight(float x, float y, float cx, float cy, float r) {
    float nx = (x - cx) / r, ny = (y - cy) / r;
    const float d2 = nx * nx + ny * ny;
    // Beyond the rim the normal is pulled back to length 1 and nz becomes about 0, so outside
    // points are lit like the rim in their direction.
    if (d2 > 1.0f) {
        const float d = std::sqrt(d2);
        nx /= d;
        ny /= d;
    }
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    // Light from the top left and somewhat above.
    const float lx = -0.55f, ly = -0.6f, lz = 0.58f;
    // The light vector has a length of about 1, so the dot reaches about 1 where the normal points
    // at it; the top of the dome, with normal (0, 0, 1), gets 0.58.
    return Clamp01(nx * lx + ny * ly + nz * lz);
}

float SlopeLight(float nx, float ny) {
    const float len = Length(nx, ny);
    // A slope without direction counts as neutral, which also avoids dividing by zero.
    if (len <= 0.0f) return 0.0f;
    return (nx * -0.7071f + ny * -0.7071f) / len;
}

Image Flatten(const Layer& layer, Col background) {
    Image img(layer.w, layer.h, kKey);
    for (int y = 0; y < layer.h; ++y) {
        for (int x = 0; x < layer.w; ++x) {
            const Layer::Px& p = layer.at(x, y);
            const float k = 1.0f - p.a;
            img.at(x, y) =
                ToRgb({p.r + background.r * k, p.g + background.g * k, p.b + background.b * k});
        }
    }
    return img;
}

Image CutToKey(const Layer& layer, float threshold) {
    Image img(layer.w, layer.h, kKey);
    for (int y = 0; y < layer.h; ++y) {
        for (int x = 0; x < layer.w; ++x) {
            const Layer::Px& p = layer.at(x, y);
            // The second test matters at threshold 0, where an empty pixel would otherwise be
            // divided by zero. A pixel with r = 0.4 and a = 0.5 comes out with red 0.8.
            if (p.a >= threshold && p.a > 0.0f)
                img.at(x, y) = ToRgb({p.r / p.a, p.g / p.a, p.b / p.a});
        }
    }
    return img;
}

void AddOutline(Image& img, Rgb outline, bool diagonals) {
    // Neighbours are read from this untouched copy. Reading img instead would let fresh outline
    // pixels count as sprite and spread the outline further.
    const Image src = img;
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            if (src.at(x, y) != kKey) continue;
            bool touch = false;
            for (int dy = -1; dy <= 1 && !touch; ++dy) {
                for (int dx = -1; dx <= 1 && !touch; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonals && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h) continue;
                    touch = src.at(nx, ny) != kKey;
                }
            }
            if (touch) img.at(x, y) = outline;
        }
    }
}

void Blit(Image& dst, int x, int y, const Image& src, bool keyed) {
    for (int sy = 0; sy < src.h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.h) continue;
        for (int sx = 0; sx < src.w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.w) continue;
            const Rgb c = src.at(sx, sy);
            if (keyed && c == kKey) continue;
            dst.at(dx, dy) = c;
        }
    }
}

Image Crop(const Image& src, int sx, int sy, int w, int h) {
    // Starting with the key means that parts of the rectangle outside src stay transparent instead
    // of being read out of bounds.
    Image out(w, h, kKey);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (sx + x >= 0 && sy + y >= 0 && sx + x < src.w && sy + y < src.h)
                out.at(x, y) = src.at(sx + x, sy + y);
    return out;
}

Image MirrorX(const Image& src) {
    Image out(src.w, src.h, kKey);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) out.at(x, y) = src.at(src.w - 1 - x, y);
    return out;
}

Image Blur(const Image& src, int radius) {
    if (radius <= 0) return src;
    std::vector<Col> a(src.px.size()), b(src.px.size());
    for (size_t i = 0; i < src.px.size(); ++i) a[i] = FromRgb(src.px[i]);
    const int w = src.w, h = src.h;
    // One direction of the box blur, in floats so that rounding happens once at the end. Clamped
    // indices repeat the edge pixels, so the divisor is the same everywhere: radius 2 averages 5
    // samples. The key gets no special treatment and bleeds into its neighbours.
    auto pass = [&](const std::vector<Col>& in, std::vector<Col>& out, bool horizontal) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Col sum = {0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int yy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    const Col& c = in[static_cast<size_t>(yy) * w + xx];
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                }
                out[static_cast<size_t>(y) * w + x] = Scale(sum, 1.0f / (2 * radius + 1));
            }
        }
    };
    // Each round goes from a to b and back, which leaves the result in a.
    for (int i = 0; i < 2; ++i) {
        pass(a, b, true);
        pass(b, a, false);
    }
    Image out(w, h, kKey);
    for (size_t i = 0; i < a.size(); ++i) out.px[i] = ToRgb(a[i]);
    return out;
}

Layer FromKeyed(const Image& img) {
    Layer l(img.w, img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y) != kKey) l.Blend(x, y, FromRgb(img.at(x, y)), 1.0f);
    return l;
}

void Compose(Image& dst, int x, int y, const Layer& src) {
    for (int sy = 0; sy < src.h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.h) continue;
        for (int sx = 0; sx < src.w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.w) continue;
            const Layer::Px& p = src.at(sx, sy);
            // Skipping empty pixels also preserves key pixels in dst; a trip through ToRgb would
            // change them to (255, 1, 255).
            if (p.a <= 0.0f) continue;
            const Col d = FromRgb(dst.at(dx, dy));
            const float k = 1.0f - p.a;
            dst.at(dx, dy) = ToRgb({p.r + d.r * k, p.g + d.g * k, p.b + d.b * k});
        }
    }
}

namespace noise {

uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic makes the overflow in these products wrap by definition, and negative
    // coordinates convert to valid values too.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x165667B1u;
    h ^= h >> 13;
    return h;
}

float Random01(int x, int y, uint32_t seed) {
    // The low 24 bits fit a float exactly, so the result includes both 0 and 1.
    return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}

namespace {

int Wrap(int v, int period) {
    if (period <= 0) return v;
    v %= period;
    // The remainder of a negative number is negative or zero in C++; Wrap(-1, 8) has to give 7 for
    // the pattern to continue left of zero.
    return v < 0 ? v + period : v;
}

// The slope is zero at t = 0 and t = 1, which hides the lattice lines where cells meet.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float Value(float x, float y, uint32_t seed, int period) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    // Both corners wrap separately: with period 8 the cell at 7 blends towards lattice point 0, so
    // the right edge joins the left.
    const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
    const int y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    const float a = Random01(x0, y0, seed), b = Random01(x1, y0, seed);
    const float c = Random01(x0, y1, seed), d = Random01(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves, int period) {
    float sum = 0.0f, amp = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += Value(x, y, seed + static_cast<uint32_t>(o) * 101u, period) * amp;
        total += amp;
        x *= 2.0f;
        y *= 2.0f;
        // The period has to grow with the coordinates. A period of 4 becomes 8 when x doubles, so
        // each octave still repeats over the same stretch of the input.
        if (period > 0) period *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed weights restores the full range; three octaves weigh 0.5 + 0.25 +
    // 0.125 = 0.875.
    return sum / total;
}

void Worley(float x, float y, uint32_t seed, int period, float* f1, float* f2) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    // Larger than any distance in the 3 x 3 search, where neither offset exceeds 1.85, so both
    // values are always replaced.
    float d1 = 9.0f, d2 = 9.0f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const int hx = Wrap(cx, period), hy = Wrap(cy, period);
            // The random offset comes from the wrapped cell but the position from the unwrapped
            // one. Points thus repeat with the period while distances across the seam stay short.
            // The offset stays within 0.15 to 0.85 of the cell.
            const float px = static_cast<float>(cx) + 0.15f + 0.7f * Random01(hx, hy, seed);
            const float py = static_cast<float>(cy) + 0.15f + 0.7f * Random01(hx, hy, seed + 7u);
            const float d = Length(px - x, py - y);
            if (d < d1) {
                // The old nearest point becomes the second nearest, so this has to happen before
                // d1 is overwritten.
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    *f1 = d1;
    *f2 = d2;
}

}  // namespace noise

}  // namespace gfx
