#include "controls/PolygonRegion.h"

namespace Controls {

bool PolygonRegion::Contains(const Input::Point& point) const
{
    const std::size_t n = points.size();
    if (n < 3) return false;
    const double px = point.x + 0.5;
    const double py = point.y + 0.5;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = points[i].x;
        const double yi = points[i].y;
        const double xj = points[j].x;
        const double yj = points[j].y;
        // Each edge that straddles the horizontal line through the point and lies to its right
        // flips the state (half-open in y, so shared vertices count once).
        if ((yi > py) != (yj > py)) {
            const double crossX = xi + (py - yi) * (xj - xi) / (yj - yi);
            if (px < crossX) inside = !inside;
        }
    }
    return inside;
}

}  // namespace Controls
