/*
 * Tests Drawing::MovableCamera on the drawing fixture for a 1024 x 576 game screen: the setup that
 * maps game pixels one to one, pans eased over frames, zoom about the screen's centre and Restore,
 * refusal of zoom factors outside the range, and the range of every zoom taken during a ramp.
 * MoveTo, ZoomTo and Restore only set targets; offset, zoom and the matrices change on UpdateMove
 * and UpdateZoom, and a move of n frames takes n + 1 updates to arrive.
 */
#include "support/DrawingFixture.h"
#include "drawing/Camera.h"

#include <cmath>
#include <limits>
#include <utility>

using namespace Platform::Graphics;
using Drawing::MovableCamera;

class CameraTest : public DrawingTesting::DrawingFixture {};

TEST_F(CameraTest, ScreenSetupMapsGamePixelsOneToOne)
{
    MovableCamera camera;
    camera.ResetToScreen();
    EXPECT_EQ(camera.viewport, (Viewport{0, 0, 1024, 576, 0, 1}));
    // y runs from 576 at the bottom to 0 at the top, so game y grows downwards; depth spans 0 to
    // 1000.
    EXPECT_EQ(camera.projection, MatrixOrthoOffCenterLH(0, 1024, 576, 0, 0, 1000));
    camera.Apply(Recording());
    EXPECT_EQ(Recording().GetViewport(), camera.viewport);
}

TEST_F(CameraTest, PanEasesInOverNPlusOneUpdates)
{
    MovableCamera camera;
    camera.ResetToScreen();
    camera.MoveTo(100, 0, 10);
    // Each value is 100 * (1 - (1 - k / 10)^2) for update k = 0 to 10: k = 1 gives 100 * (1 -
    // 0.81) = 19, k = 2 gives 36, and the first update still gives 0.
    const float expected[] = {0, 19, 36, 51, 64, 75, 84, 91, 96, 99, 100};
    for (float value : expected) {
        camera.UpdateMove();
        EXPECT_NEAR(camera.offsetX, value, 1e-3f);
    }
    // -1 marks that no move is running.
    EXPECT_EQ(camera.moveFramesLeft, -1);
    float p[4];
    TransformPoint(camera.view, 100, 7, 0, p);  // the world moves by minus the offset
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], 7);
    camera.UpdateMove();
    EXPECT_FLOAT_EQ(camera.offsetX, 100);

    // Zero frames reaches the target on the first update.
    camera.MoveTo(40, -20, 0);  // at once on the next update
    camera.UpdateMove();
    EXPECT_FLOAT_EQ(camera.offsetX, 40);
    EXPECT_FLOAT_EQ(camera.offsetY, -20);

    // A negative frame count stores the target but never moves the offset.
    camera.MoveTo(0, 0, -3);  // stored, never applied
    camera.UpdateMove();
    EXPECT_FLOAT_EQ(camera.offsetX, 40);
    EXPECT_FLOAT_EQ(camera.moveTargetX, 0);
}

TEST_F(CameraTest, ZoomAboutTheCentreAndRestore)
{
    MovableCamera camera;
    camera.ResetToScreen();
    camera.ZoomTo(2.0f, 4);
    for (int i = 0; i < 5; ++i) camera.UpdateZoom();
    EXPECT_FLOAT_EQ(camera.zoom, 2.0f);
    // Zoom 2 about the centre (512, 288) halves the visible size: x from 512 - 256 to 512 + 256, y
    // from 288 + 144 to 288 - 144.
    EXPECT_EQ(camera.projection, MatrixOrthoOffCenterLH(256, 768, 432, 144, 0, 1000));
    camera.MoveTo(30, 0, 2);
    for (int i = 0; i < 3; ++i) camera.UpdateMove();

    // Restore(0) brings zoom and offset back to 1 and 0 in one update each, although a pan was
    // under way.
    camera.Restore(0);
    camera.UpdateMove();
    camera.UpdateZoom();
    EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    EXPECT_FLOAT_EQ(camera.offsetX, 0.0f);
    EXPECT_EQ(camera.projection, MatrixOrthoOffCenterLH(0, 1024, 576, 0, 0, 1000));
}

TEST_F(CameraTest, AZoomWithoutAViewIsRefusedAndTheCameraStaysAsItWas)
{
    MovableCamera camera;
    camera.ResetToScreen();
    ASSERT_TRUE(camera.ZoomTo(2.0f, 0));
    camera.UpdateZoom();
    const Matrix zoomed = camera.projection;
    // Zero, negatives, negative zero, the tiny and huge factors, infinity and NaN are all refused:
    // the target stays 2 and no update changes the projection.
    for (float factor : {0.0f, -1.0f, -0.0f, 1e-9f, 1e9f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(factor);
        EXPECT_FALSE(camera.ZoomTo(factor, 4));
        for (int i = 0; i < 6; ++i) camera.UpdateZoom();
        EXPECT_EQ(camera.zoomTarget, 2.0f);
        EXPECT_EQ(camera.projection, zoomed);
    }
    // The ends of the range still give a view.
    for (float factor : {MovableCamera::MinZoom, MovableCamera::MaxZoom}) {
        ASSERT_TRUE(camera.ZoomTo(factor, 0));
        camera.UpdateZoom();
        float p[4];
        TransformPoint(camera.projection, 700, 300, 0, p);
        // At both ends of the range a point still maps to finite values, and neighbouring points
        // map to different x, so the view has not collapsed.
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << factor;
        TransformPoint(camera.projection, 0, 0, 0, p);
        float q[4];
        TransformPoint(camera.projection, 1, 1, 0, q);
        EXPECT_NE(p[0], q[0]) << factor;
    }
}

// A ramp between the ends of the range at any speed: every zoom computed on the way stays in
// range and the projection finite (float rounding once gave exactly 0 on the first frame).
TEST_F(CameraTest, EveryZoomOfARampBetweenTheEndsStaysInRange)
{
    for (const auto& [from, to] : {std::pair{MovableCamera::MinZoom, MovableCamera::MaxZoom},
                                   std::pair{MovableCamera::MaxZoom, MovableCamera::MinZoom}}) {
        for (int frames = 1; frames <= 60; ++frames) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " in " + std::to_string(frames));
            MovableCamera camera;
            camera.ResetToScreen();
            ASSERT_TRUE(camera.ZoomTo(from, 0));
            camera.UpdateZoom();
            ASSERT_TRUE(camera.ZoomTo(to, frames));
            // frames + 1 updates, from update 0 to frames, as with a pan; after them the zoom must
            // equal the target exactly.
            for (int update = 0; update <= frames; ++update) {
                camera.UpdateZoom();
                ASSERT_GE(camera.zoom, MovableCamera::MinZoom) << "update " << update;
                ASSERT_LE(camera.zoom, MovableCamera::MaxZoom) << "update " << update;
                float p[4];
                TransformPoint(camera.projection, 700, 300, 0, p);
                ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << "update " << update;
            }
            EXPECT_EQ(camera.zoom, to);
        }
    }
}
