/*
 * Paints a row-major ARGB pixel buffer and encodes it as PNG. Rect, Ellipse, Gradient and Line all
 * paint through Blend, which drops pixels outside the canvas and composites alpha-over, so shapes
 * stack in the order they are called. Set instead replaces a pixel outright. Png hands the whole
 * buffer to the encoder with a row stride of width times four bytes.
 */
#pragma once

// A small ARGB picture the generator paints with plain shapes and writes as PNG.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/Png.h"

namespace Sample {

class Canvas {
public:
    // Pixel (x, y) lives at index y * width + x, and the default fill of 0 leaves the canvas fully
    // transparent.
    Canvas(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    // Alpha-over paint of one pixel.
    void Blend(int x, int y, std::uint32_t c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint32_t& t = pixels[static_cast<std::size_t>(y) * width + x];
        // With source alpha 128 (about 0.502) over an opaque target, oa = 0.502 + 1 * 0.498 = 1,
        // so alpha stays 255. Over a transparent target (ta = 0), oa equals a and each channel
        // comes out as the source's own.
        const double a = (c >> 24) / 255.0;
        const double ta = (t >> 24) / 255.0;
        const double oa = a + ta * (1.0 - a);
        // When both pixels are fully transparent the target is left as it is, which also avoids
        // dividing by oa = 0 below.
        if (oa <= 0.0) return;
        std::uint32_t out = static_cast<std::uint32_t>(std::lround(oa * 255.0)) << 24;
        // Shifts 0, 8 and 16 cover the blue, green and red bytes; alpha was already written above.
        for (int shift = 0; shift < 24; shift += 8) {
            const double sc = (c >> shift) & 0xFF;
            const double tc = (t >> shift) & 0xFF;
            const double v = (sc * a + tc * ta * (1.0 - a)) / oa;
            out |= static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
        }
        t = out;
    }
    void Set(int x, int y, std::uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
    void Rect(int x, int y, int w, int h, std::uint32_t c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Blend(i, j, c);
    }
    void Ellipse(double cx, double cy, double rx, double ry, std::uint32_t c)
    {
        // The loop bounds reach one pixel past the truncated extent, so every pixel whose centre
        // (i + 0.5, j + 0.5) falls inside the ellipse gets tested.
        for (int j = static_cast<int>(cy - ry) - 1; j <= static_cast<int>(cy + ry) + 1; ++j)
            for (int i = static_cast<int>(cx - rx) - 1; i <= static_cast<int>(cx + rx) + 1; ++i) {
                const double dx = (i + 0.5 - cx) / rx;
                const double dy = (j + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) Blend(i, j, c);
            }
    }
    // A vertical gradient from top to bottom colour.
    void Gradient(int x, int y, int w, int h, std::uint32_t top, std::uint32_t bottom)
    {
        for (int j = 0; j < h; ++j) {
            // t runs from 0 on the first row to 1 on the last, so h = 3 gives 0, 0.5 and 1. A
            // single row takes the top colour, and alpha is interpolated like the other channels.
            const double t = h > 1 ? static_cast<double>(j) / (h - 1) : 0.0;
            std::uint32_t c = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double a = (top >> shift) & 0xFF;
                const double b = (bottom >> shift) & 0xFF;
                c |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
            }
            for (int i = 0; i < w; ++i) Blend(x + i, y + j, c);
        }
    }
    // A line of thickness `t` between two points.
    void Line(double x0, double y0, double x1, double y1, double t, std::uint32_t c)
    {
        const double len = std::hypot(x1 - x0, y1 - y0);
        // Two stamps per unit of length, so a line of length 10 gets 21 discs. The minimum of 1
        // still draws a dot when both ends coincide.
        const int steps = std::max(1, static_cast<int>(len * 2));
        for (int s = 0; s <= steps; ++s) {
            const double k = static_cast<double>(s) / steps;
            Ellipse(x0 + (x1 - x0) * k, y0 + (y1 - y0) * k, t / 2, t / 2, c);
        }
    }
    std::string Png() const
    {
        std::string bytes;
        Platform::Image::EncodePng(pixels.data(), width, height, width * 4, true, &bytes);
        return bytes;
    }

    int width, height;
    std::vector<std::uint32_t> pixels;
};

}  // namespace Sample
