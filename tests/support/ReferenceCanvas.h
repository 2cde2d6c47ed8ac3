#pragma once

// What a read-back screen must show, composed on the CPU: pixels blended in drawing order with
// straight alpha, compared with the captured screen within a small tolerance (the GL rasterizer
// rounds differently from the reference by a step or two).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "objects/Text.h"
#include "platform/graphics/Device.h"

namespace TestSupport {

class ReferenceCanvas {
public:
    ReferenceCanvas(int width, int height) : width_(width), height_(height),
        rgb_(static_cast<std::size_t>(width) * height * 3) {}

    void Set(int x, int y, std::uint32_t color)
    {
        double* out = At(x, y);
        out[0] = (color >> 16) & 0xFF, out[1] = (color >> 8) & 0xFF, out[2] = color & 0xFF;
    }

    void Fill(std::uint32_t color)
    {
        for (int y = 0; y < height_; ++y) for (int x = 0; x < width_; ++x) Set(x, y, color);
    }

    // `source` is ARGB; its alpha is scaled by the board's alpha (0-255).
    void Blend(int x, int y, std::uint32_t source, int boardAlpha)
    {
        const double a = (source >> 24) / 255.0 * boardAlpha / 255.0;
        double* out = At(x, y);
        out[0] = std::round(((source >> 16) & 0xFF) * a + out[0] * (1 - a));
        out[1] = std::round(((source >> 8) & 0xFF) * a + out[1] * (1 - a));
        out[2] = std::round((source & 0xFF) * a + out[2] * (1 - a));
    }

    // Every letter's glyph of the texts in drawing order at its board alpha, `dy` lower.
    void BlendLetters(const std::vector<const Objects::Text*>& texts, int dy = 0)
    {
        for (const Objects::Text* text : texts) {
            for (const auto& letter : text->letters) {
                // The letter's rectangle of the picture its text's letters share.
                Platform::Graphics::Texture& glyph = *letter->board->texture->texture;
                const int alpha = letter->board->vertex->alpha;
                const int ox = static_cast<int>(text->x) + letter->x;
                const int oy = static_cast<int>(text->y) + letter->y + dy;
                Platform::Graphics::LockedRect rect;
                ASSERT_TRUE(glyph.Lock(&rect));
                for (int y = 0; y < letter->board->vertex->height; ++y) {
                    for (int x = 0; x < letter->board->vertex->width; ++x) {
                        std::uint32_t source = 0;
                        std::memcpy(&source, rect.bits + (letter->sourceY + y) * rect.pitch + (letter->sourceX + x) * 4, 4);
                        Blend(ox + x, oy + y, source, alpha);
                    }
                }
                glyph.Unlock(Platform::Graphics::TexelRect{});  // read only
            }
        }
    }

    // Compares [left, right) x [top, bottom) of the captured screen with the canvas, channel by
    // channel within 3 steps; returns how many captured pixels `counted` accepts.
    int ExpectMatches(Platform::Graphics::Texture& capture, int left, int top, int right, int bottom,
                      const std::function<bool(std::uint32_t)>& counted) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                std::uint32_t actual = 0;
                std::memcpy(&actual, capture.Bits() + y * capture.Pitch() + x * 4, 4);
                const double* expected = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
                count += counted(actual);
                EXPECT_NEAR(static_cast<double>((actual >> 16) & 0xFF), expected[0], 3.0) << x << "," << y;
                EXPECT_NEAR(static_cast<double>((actual >> 8) & 0xFF), expected[1], 3.0) << x << "," << y;
                EXPECT_NEAR(static_cast<double>(actual & 0xFF), expected[2], 3.0) << x << "," << y;
                if (::testing::Test::HasFailure()) return count;  // one wrong pixel says enough
            }
        }
        return count;
    }

private:
    double* At(int x, int y) { return &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3]; }

    int width_;
    int height_;
    std::vector<double> rgb_;
};

}  // namespace TestSupport
