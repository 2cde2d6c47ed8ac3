#pragma once

#include "platform/graphics/Device.h"
#include "platform/graphics/Matrix.h"
#include "utility/IncrementCalculator.h"

namespace Drawing {

// The 2-D view a scene is drawn through: viewport, orthographic projection (one unit per game
// pixel, y downwards, depth 0 to 1000) and view.
class Camera {
public:
    Camera();
    virtual ~Camera() = default;

    // Viewport (0, 0, width, height) with depth 0..1 and the matching projection.
    void SetupScreen(int width, int height);
    // Sets viewport, projection and view on the device.
    void Apply(Platform::Graphics::Device& device) const;

    Platform::Graphics::Viewport viewport;
    Platform::Graphics::Matrix projection;
    Platform::Graphics::Matrix view;
};

// A camera that pans and zooms over a number of frames on an ease-in curve.
class MovableCamera : public Camera {
public:
    MovableCamera();
    ~MovableCamera() override = default;

    // Screen setup at the game size, no pan, no zoom.
    void ResetToScreen();
    void MoveTo(int targetX, int targetY, int frames);
    // Zoom factors outside this range leave no view to draw: at 0 (or below, on the way through
    // it) the view is infinite, far above it the projection shrinks to a point.
    static constexpr float MinZoom = 1.0f / 4096.0f;
    static constexpr float MaxZoom = 4096.0f;
    // False, and the camera kept as it was, for a factor outside [MinZoom, MaxZoom].
    bool ZoomTo(float factor, int frames);
    // Back to zoom 1 and offset (0, 0) over the frames.
    void Restore(int frames);
    // One frame of a running pan / zoom; a pan or zoom of N frames is applied on N + 1 updates.
    void UpdateMove();
    void UpdateZoom();

    Utility::IncrementCalculator moveCurveX, moveCurveY;
    int moveFramesLeft = -1;
    float moveTargetX = 0.0f, moveTargetY = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    Utility::IncrementCalculator zoomCurve;
    int zoomFramesLeft = -1;
    float zoomTarget = 1.0f;
    float zoom = 1.0f;
};

}  // namespace Drawing
