// A small raster toolkit for drawing the pictures: float layers, shapes given as signed
// distances, painting with anti-aliased coverage, and the cut to clean colour-keyed pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gfx {

// An 8-bit colour as it goes into the BMP files.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
// The transparent colour of the keyed sheets.
constexpr Rgb kKey = {255, 0, 255};

// A colour in 0..1 per channel.
struct Col {
    float r, g, b;
};
// 0xRRGGBB to a colour.
Col Hex(uint32_t rgb);
// Linear blend from a (t = 0) to b (t = 1); t is clamped.
Col Mix(Col a, Col b, float t);
// Multiplies the channels by f (darker below 1, lighter above).
Col Scale(Col c, float f);
// Three-stop ramp: dark at 0, mid at 0.5, light at 1.
Col Ramp(Col dark, Col mid, Col light, float t);
// Rounds a colour to 8 bits; never yields the colour key (it is nudged off it).
Rgb ToRgb(Col c);
Col FromRgb(Rgb c);

// An opaque 8-bit picture.
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Image() = default;
    Image(int width, int height, Rgb fill);
    Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Rgb& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// A drawing layer: premultiplied colour and coverage per pixel.
struct Layer {
    struct Px {
        float r, g, b, a;
    };
    int w = 0, h = 0;
    std::vector<Px> px;
    Layer(int width, int height);
    Px& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Px& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Lays colour c with coverage a over the pixel.
    void Blend(int x, int y, Col c, float a);
};

// A shape: signed distance in pixels, negative inside.
using Shape = std::function<float(float x, float y)>;
// A paint: the colour at a point.
using Paint = std::function<Col(float x, float y)>;

namespace sdf {
Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry, float angle = 0.0f);
Shape Box(float cx, float cy, float hw, float hh, float radius = 0.0f);
Shape Segment(float ax, float ay, float bx, float by, float radius);
Shape Polygon(std::vector<float> xy);
Shape Ring(float cx, float cy, float r, float halfThickness);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Offset(Shape a, float by);  // grows (by > 0) or shrinks a shape
}  // namespace sdf

// A flat paint.
Paint Solid(Col c);
// Paints shape s with coverage from its distance; opacity scales the coverage.
void Fill(Layer& layer, const Shape& s, const Paint& p, float opacity = 1.0f);
// Same, limited to the box [x0, x1) x [y0, y1).
void FillIn(Layer& layer, int x0, int y0, int x1, int y1, const Shape& s, const Paint& p,
            float opacity = 1.0f);

// Light from the top left: 0 (facing away) .. 1 (facing the light) for a dome of radius r
// centred at (cx, cy), seen from above.
float DomeLight(float x, float y, float cx, float cy, float r);
// Light for a flat slope facing (nx, ny): the dot with the light direction, in -1..1.
float SlopeLight(float nx, float ny);

// Composes the layer over a flat background: an opaque picture.
Image Flatten(const Layer& layer, Col background);
// Keyed sprite: pixels with coverage at or above the threshold take their own colour
// (un-premultiplied, so no key colour is blended in), all others become the key.
Image CutToKey(const Layer& layer, float threshold = 0.5f);
// Gives every key pixel that touches a sprite pixel the outline colour (4 or 8 neighbours).
void AddOutline(Image& img, Rgb outline, bool diagonals);
// Copies src to (x, y) of dst, leaving out key pixels when keyed; clipped to dst.
void Blit(Image& dst, int x, int y, const Image& src, bool keyed = false);
// Copies the rectangle (sx, sy, w, h) out of src.
Image Crop(const Image& src, int sx, int sy, int w, int h);
// Mirrors left to right.
Image MirrorX(const Image& src);
// Box blur of the given radius, applied twice (close to a Gaussian); edges clamp.
Image Blur(const Image& src, int radius);
// Turns a keyed image into a layer (key pixels become empty).
Layer FromKeyed(const Image& img);
// Lays a layer over an opaque picture at (x, y).
void Compose(Image& dst, int x, int y, const Layer& src);

// Deterministic noise (fixed seeds, no global state).
namespace noise {
uint32_t Hash(int x, int y, uint32_t seed);
// Hash to 0..1.
float Random01(int x, int y, uint32_t seed);
// Smooth value noise in 0..1; period > 0 makes it repeat every `period` lattice units.
float Value(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves, 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves, int period = 0);
// Cellular noise: distance to the nearest and second nearest feature point.
void Worley(float x, float y, uint32_t seed, int period, float* f1, float* f2);
}  // namespace noise

}  // namespace gfx
