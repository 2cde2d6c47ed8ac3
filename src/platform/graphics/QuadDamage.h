#pragma once

// Where a quad can change its target: the rectangles the GL device's damage analysis adds up to
// redraw and show only what differs from the frame on screen. Plain geometry, no GL.

#include <cstdint>

#include "platform/graphics/Device.h"

namespace Platform::Graphics {

// A quad's corner as streamed to GL: clip-space position, colour bytes B, G, R, A, texture
// coordinates.
struct ClipVertex {
    float x, y, z, w;
    std::uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(ClipVertex) == 28);

// The pixels of a target that a quad can touch, with a pixel to spare on every side.
TexelRect Bounds(const ClipVertex* corners, const Viewport& viewport, int width, int height);

// The pixels of the target a quad draws into that can show the texels of `texels` of its
// picture: for an axis-aligned quad whose picture runs along its edges, the rectangle they
// map to with a texel and two pixels to spare (filtering reaches the next texel); for any
// other quad all it covers.
TexelRect MapRect(const ClipVertex* c, const TexelRect& texels, int pictureWidth, int pictureHeight,
                  const Viewport& viewport, int width, int height);

}  // namespace Platform::Graphics
