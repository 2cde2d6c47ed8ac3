#pragma once

// A hit region made of one polygon in game pixels, filled by the even-odd (alternate) rule.
// A point (x, y) names the pixel whose centre is (x + 0.5, y + 0.5), so a rectangle polygon
// (0, 0)-(10, 10) holds pixels 0 to 9 on each axis, as a rectangle test would.

#include <vector>

#include "input/Listeners.h"

namespace Controls {

class PolygonRegion {
public:
    PolygonRegion() = default;
    explicit PolygonRegion(std::vector<Input::Point> points) : points(std::move(points)) {}

    bool Contains(const Input::Point& point) const;

    std::vector<Input::Point> points;
};

}  // namespace Controls
