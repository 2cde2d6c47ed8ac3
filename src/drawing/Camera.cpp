/*
 * Camera holds a viewport, an orthographic projection and a view matrix, and Apply pushes all
 * three to the device. MovableCamera adds eased moves and zooms. MoveTo, ZoomTo and Restore start
 * a ramp with a frame count. UpdateMove and UpdateZoom, run once per frame, rebuild the view or
 * the projection from the frames left and then count down. A count of -1 means no ramp is running.
 */
#include "drawing/Camera.h"

#include <algorithm>

#include "drawing/DirectXGraphics.h"

namespace Drawing {

using namespace Platform::Graphics;

namespace {
// Reports 0 by 0 when there is no graphics instance.
void GameSize(float* w, float* h)
{
    const DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    *w = graphics ? static_cast<float>(graphics->gameWidth) : 0.0f;
    *h = graphics ? static_cast<float>(graphics->gameHeight) : 0.0f;
}
}  // namespace

Camera::Camera() : projection(MatrixIdentity()), view(MatrixIdentity()) {}

void Camera::SetupScreen(int width, int height)
{
    viewport = {0, 0, width, height, 0.0f, 1.0f};
    // Bottom is the height and top is 0, so the pixel origin is at the top left with y growing
    // down; depth runs from 0 to 1000.
    projection = MatrixOrthoOffCenterLH(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 1000.0f);
}

void Camera::Apply(Platform::Graphics::Device& device) const
{
    device.SetViewport(viewport);
    device.SetTransform(TransformKind::Projection, projection);
    device.SetTransform(TransformKind::View, view);
}

MovableCamera::MovableCamera() = default;

void MovableCamera::ResetToScreen()
{
    const DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    SetupScreen(graphics ? graphics->gameWidth : 0, graphics ? graphics->gameHeight : 0);
    moveTargetX = moveTargetY = 0.0f;
    offsetX = offsetY = 0.0f;
    zoomTarget = 1.0f;
    zoom = 1.0f;
    // -1 makes both update methods return at once until a new ramp starts.
    moveFramesLeft = -1;
    zoomFramesLeft = -1;
    // The eye sits one unit in front of the origin looking along +z, which gives no pan.
    view = MatrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
}

void MovableCamera::MoveTo(int targetX, int targetY, int frames)
{
    moveFramesLeft = frames;
    moveTargetX = static_cast<float>(targetX);
    moveTargetY = static_cast<float>(targetY);
    if (frames >= 1) {
        // The curve covers the distance from the current offset, so a move started mid-ramp
        // continues from where the camera is.
        moveCurveX.Init(Utility::IncrementCalculator::EaseIn, moveTargetX - offsetX, frames);
        moveCurveY.Init(Utility::IncrementCalculator::EaseIn, moveTargetY - offsetY, frames);
    }
}

bool MovableCamera::ZoomTo(float factor, int frames)
{
    // The negated range test also rejects NaN.
    if (!(factor >= MinZoom && factor <= MaxZoom)) return false;
    zoomTarget = factor;
    zoomFramesLeft = frames;
    if (frames >= 1) zoomCurve.Init(Utility::IncrementCalculator::EaseIn, factor - zoom, frames);
    return true;
}

void MovableCamera::Restore(int frames)
{
    zoomTarget = 1.0f;
    zoomFramesLeft = frames;
    if (frames >= 1) zoomCurve.Init(Utility::IncrementCalculator::EaseIn, 1.0f - zoom, frames);
    // Restore ramps the zoom back to 1 and the pan back to the origin over the same number of
    // frames.
    MoveTo(0, 0, frames);
}

void MovableCamera::UpdateMove()
{
    const int n = moveFramesLeft;
    if (n < 0) return;
    // The offset is the target minus the curve's value at the frames left. Eye and look-at point
    // shift together, so the camera pans without turning.
    offsetX = moveTargetX - moveCurveX.Value(n);
    offsetY = moveTargetY - moveCurveY.Value(n);
    view = MatrixLookAtLH({offsetX, offsetY, -1}, {offsetX, offsetY, 0}, {0, 1, 0});
    // The count keeps falling past 0 to -1, where the updates stop.
    moveFramesLeft = n - 1;
}

void MovableCamera::UpdateZoom()
{
    const int n = zoomFramesLeft;
    if (n < 0) return;
    // Both ends lie in range, but the float curve may overshoot the start on a long ramp (from
    // the smallest factor it gave exactly 0, and a projection of infinities): held in range.
    const float eased = zoomTarget - zoomCurve.Value(n);
    zoom = eased >= MinZoom ? std::min(eased, MaxZoom) : MinZoom;
    float w, h;
    GameSize(&w, &h);
    // For example, 800 by 600 at zoom 2 gives a half-width of 200 and a half-height of 150 around
    // (400, 300). The projection then spans x from 200 to 600, scaling the scene about the screen
    // centre.
    const float hw = (w / zoom) * 0.5f;
    const float hh = (h / zoom) * 0.5f;
    const float cx = w * 0.5f, cy = h * 0.5f;
    projection = MatrixOrthoOffCenterLH(cx - hw, cx + hw, cy + hh, cy - hh, 0.0f, 1000.0f);
    zoomFramesLeft = n - 1;
}

}  // namespace Drawing
