// Lily pads at every size, the six frames of a pad going under, and the hazard drop.
#include <algorithm>
#include <cmath>

#include "palette.h"
#include "sprites.h"

namespace gfx {

namespace {

constexpr float kPi = 3.14159265f;
// The notch points to the lower right on every pad, so a shrinking pad reads as the same pad.
constexpr float kNotchAngle = 0.45f;
constexpr float kNotchHalf = 0.13f;

// Angular distance between two angles, 0..pi.
float AngleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 2.0f * kPi);
    return d > kPi ? 2.0f * kPi - d : d;
}

// A pad shape of radius r at (cx, cy) squashed vertically by `tilt` (1 = round), with the notch.
Shape PadShape(float cx, float cy, float r, float tilt) {
    const Shape disc = sdf::Ellipse(cx, cy, r, r * tilt);
    const float ex = std::cos(kNotchAngle), ey = std::sin(kNotchAngle) * tilt;
    const float sx = std::cos(kNotchAngle - kNotchHalf), sy = std::sin(kNotchAngle - kNotchHalf);
    const float tx = std::cos(kNotchAngle + kNotchHalf), ty = std::sin(kNotchAngle + kNotchHalf);
    const float k = r * 1.6f;
    const Shape wedge = sdf::Polygon({cx + ex * r * 0.05f, cy + ey * r * 0.05f, cx + sx * k,
                                      cy + sy * k * tilt, cx + tx * k, cy + ty * k * tilt});
    return sdf::Subtract(disc, wedge);
}

// Paints a pad's surface: lit from the top left, rim darker, veins, gloss and a little grain.
void PaintPad(Layer& l, float cx, float cy, float r, float tilt, float wet) {
    const Shape shape = PadShape(cx, cy, r, tilt);
    const Col body = Mix(Mix(Hex(pal::kPadBody), Hex(0x43A047), 0.35f), Hex(pal::kWaterDeep), wet);
    const Col light = Mix(Hex(pal::kPadLight), Hex(pal::kWaterMid), wet);
    const Col rim = Mix(Hex(pal::kPadRim), Hex(pal::kWaterAbyss), wet);
    const Col gloss = Hex(pal::kPadGloss);
    const int veins = r > 22 ? 9 : (r > 12 ? 7 : (r > 8 ? 5 : 0));
    Fill(l, shape, [=](float x, float y) {
        const float dx = (x - cx) / r, dy = (y - cy) / (r * tilt);
        const float dist = std::sqrt(dx * dx + dy * dy);
        // A shallow bowl: lit on the far (bottom right) inner side, shaded by the near lip.
        float lightT = 0.55f - 0.28f * (dx + dy) * 0.7f;
        lightT += (noise::Fbm(x * 0.35f, y * 0.35f, 41u, 3) - 0.5f) * 0.18f;
        Col c = Ramp(rim, body, light, lightT);
        // Veins from the centre.
        if (veins > 0 && dist > 0.12f && dist < 0.9f) {
            const float ang = std::atan2(dy, dx);
            for (int v = 0; v < veins; ++v) {
                const float va = kNotchAngle + kPi / veins + 2.0f * kPi * v / veins;
                const float gap = AngleGap(ang, va) * dist * r;
                if (gap < 0.55f) c = Mix(c, light, 0.6f * (1.0f - gap / 0.55f));
                else if (gap < 1.2f) c = Mix(c, rim, 0.25f * (1.0f - (gap - 0.55f) / 0.65f));
            }
        }
        // Rim: a raised lip along every edge (the notch too), its outward side catching the
        // light on the bottom right, its inner slope shaded; found from the shape's distance.
        const float d = -shape(x, y);
        const float rimWidth = r > 12 ? 2.2f : 1.4f;
        if (d < rimWidth) {
            const float e = 0.35f;
            const float gx = shape(x + e, y) - shape(x - e, y), gy = shape(x, y + e) - shape(x, y - e);
            const float side = SlopeLight(gx, gy);  // > 0: this edge faces the top left
            if (d < rimWidth * 0.5f)
                c = side > 0.0f ? Mix(c, gloss, 0.25f + 0.45f * side) : Mix(c, rim, 0.45f - 0.45f * side);
            else
                c = side > 0.0f ? Mix(c, rim, 0.25f * side) : Mix(c, light, -0.35f * side);
        }
        // Gloss crescent on the top left.
        const float gx = dx + 0.35f, gy = dy + 0.38f;
        const float g = 1.0f - std::sqrt(gx * gx + gy * gy) / 0.42f;
        if (g > 0.0f && dist < 0.92f) c = Mix(c, gloss, g * 0.5f * (1.0f - wet));
        return c;
    });
}

}  // namespace

Image BuildPad(int size) {
    Layer l(size, size);
    const float c = static_cast<float>(size) / 2.0f;
    PaintPad(l, c, c, c - 1.2f, 1.0f, 0.0f);
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(Hex(pal::kPadDark)), false);
    return img;
}

Image BuildSinkingPad(int frame) {
    constexpr int kSize = 45;
    Layer l(kSize, kSize);
    const float c = kSize / 2.0f;
    const Col ringLight = Hex(pal::kWaterLight), foam = Hex(pal::kFoam);
    // Rings widen and fade: radius and how much of the circle is still drawn.
    struct Ripple {
        float r;
        float opacity;
    };
    const Ripple rings[6][2] = {
        {{9.0f, 1.0f}, {0.0f, 0.0f}},  {{12.5f, 1.0f}, {7.0f, 0.9f}},
        {{15.5f, 0.95f}, {10.5f, 0.9f}}, {{18.5f, 0.85f}, {13.5f, 0.8f}},
        {{20.5f, 0.65f}, {16.5f, 0.55f}}, {{21.0f, 0.4f}, {0.0f, 0.0f}},
    };
    for (const Ripple& ring : rings[frame]) {
        if (ring.r <= 0.0f) continue;
        // Fading rings are dotted: the key shows through between the dashes.
        const float dashes = ring.opacity >= 0.95f ? 0.0f : 10.0f + ring.r;
        Fill(l, sdf::Ring(c, c + 1.0f, ring.r, 0.6f + 0.3f * ring.opacity), [=](float x, float y) {
            const float ang = std::atan2(y - c, x - c);
            const float side = -(std::cos(ang) + std::sin(ang)) * 0.7071f;
            return Mix(ringLight, foam, 0.5f + 0.5f * side);
        });
        if (dashes > 0.0f) {
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const float ang = std::atan2(static_cast<float>(y) + 0.5f - c,
                                                 static_cast<float>(x) + 0.5f - c);
                    const float phase = std::fmod(ang / (2.0f * kPi) * dashes + 10.0f, 1.0f);
                    if (phase > ring.opacity * 0.8f + 0.1f) {
                        const float d = std::fabs(std::hypot(static_cast<float>(x) + 0.5f - c,
                                                             static_cast<float>(y) + 0.5f - c - 1.0f) -
                                                  ring.r);
                        if (d < 1.6f) l.at(x, y) = {0, 0, 0, 0};
                    }
                }
        }
    }
    // The pad itself: tilting (squashed), darkening as water washes over it, then gone.
    const float padR[6] = {7.5f, 7.0f, 6.0f, 0.0f, 0.0f, 0.0f};
    const float tilt[6] = {0.75f, 0.5f, 0.3f, 0, 0, 0};
    const float wet[6] = {0.0f, 0.3f, 0.55f, 0, 0, 0};
    if (padR[frame] > 0.0f) PaintPad(l, c, c, padR[frame], tilt[frame], wet[frame]);
    // Bubbles rising where the pad went down.
    const float bubbles[6][3][3] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{c + 6, c - 5, 1.2f}, {0, 0, 0}, {0, 0, 0}},
        {{c - 5, c - 4, 1.4f}, {c + 5, c + 2, 1.0f}, {0, 0, 0}},
        {{c - 2, c - 2, 2.0f}, {c + 4, c + 3, 1.4f}, {c - 5, c + 4, 1.1f}},
        {{c + 1, c - 1, 1.6f}, {c - 4, c + 3, 1.0f}, {0, 0, 0}},
        {{c, c, 1.1f}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& b : bubbles[frame]) {
        if (b[2] <= 0.0f) continue;
        Fill(l, sdf::Circle(b[0], b[1], b[2]), [=](float x, float y) {
            return Mix(ringLight, foam, 0.6f + DomeLight(x, y, b[0], b[1], b[2]) * 0.4f);
        });
    }
    Image img = CutToKey(l);
    if (padR[frame] > 0.0f) {
        // Outline only around the pad, the ripples stay thin.
        Layer pl(kSize, kSize);
        PaintPad(pl, c, c, padR[frame], tilt[frame], wet[frame]);
        Image padOnly = CutToKey(pl);
        AddOutline(padOnly, ToRgb(Mix(Hex(pal::kPadDark), Hex(pal::kWaterAbyss), wet[frame])), false);
        Blit(img, 0, 0, padOnly, true);
    }
    return img;
}

Image BuildHazard(bool vertical) {
    const int w = vertical ? 24 : 30, h = vertical ? 29 : 24;
    Layer l(w, h);
    const float cx = w / 2.0f, cy = h / 2.0f;
    const Col dark = Hex(pal::kVioletDark), mid = Hex(pal::kViolet), light = Hex(0xF3C5FA),
              core = Hex(0xFFFFFF);
    // A spinning water whirl with four swept blades: round, so it reads the same whichever
    // way it flies along its axis.
    constexpr float kR = 10.4f;
    const Shape whirl = [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float a = std::atan2(dy, dx);
        float f = std::fmod((a + kPi) / (kPi / 2.0f), 1.0f);
        const float edge = kR * (0.72f + 0.28f * f * f);
        return std::hypot(dx, dy) - edge;
    };
    Fill(l, whirl, [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float r = std::hypot(dx, dy) / kR;
        const float a = std::atan2(dy, dx);
        // Spiral bands of light turning towards the centre.
        const float band = 0.5f + 0.5f * std::sin(4.0f * a + r * 7.0f);
        Col c = Ramp(dark, mid, light, DomeLight(x, y, cx, cy, kR) * 0.9f + band * 0.35f);
        return Mix(c, core, std::max(0.0f, 0.35f - r) * 3.0f);
    });
    // Spray drops before and behind it along the axis.
    for (int s = -1; s <= 1; s += 2) {
        const float px = vertical ? cx + s * 3.0f : cx + s * 12.6f;
        const float py = vertical ? cy + s * 12.0f : cy - s * 3.0f;
        Fill(l, sdf::Circle(px, py, 1.4f), [=](float x, float y) {
            return Mix(light, core, DomeLight(x, y, px, py, 1.4f));
        });
    }
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(Hex(0x2A0838)), true);
    return img;
}

}  // namespace gfx
