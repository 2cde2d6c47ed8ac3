#include "support/DrawingFixture.h"
#include "drawing/Camera.h"

using namespace Platform::Graphics;
using Drawing::MovableCamera;

class CameraTest : public DrawingTesting::DrawingFixture {};

TEST_F(CameraTest, ScreenSetupMapsGamePixelsOneToOne)
{
    MovableCamera camera;
    camera.ResetToScreen();
    EXPECT_EQ(camera.viewport, (Viewport{0, 0, 1024, 576, 0, 1}));
    EXPECT_EQ(camera.projection, MatrixOrthoOffCenterLH(0, 1024, 576, 0, 0, 1000));
    camera.Apply(Recording());
    EXPECT_EQ(Recording().GetViewport(), camera.viewport);
}

TEST_F(CameraTest, PanEasesInOverNPlusOneUpdates)
{
    MovableCamera camera;
    camera.ResetToScreen();
    camera.MoveTo(100, 0, 10);
    const float expected[] = {0, 19, 36, 51, 64, 75, 84, 91, 96, 99, 100};
    for (float value : expected) {
        camera.UpdateMove();
        EXPECT_NEAR(camera.offsetX, value, 1e-3f);
    }
    EXPECT_EQ(camera.moveFramesLeft, -1);
    float p[4];
    TransformPoint(camera.view, 100, 7, 0, p);  // the world moves by minus the offset
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], 7);
    camera.UpdateMove();
    EXPECT_FLOAT_EQ(camera.offsetX, 100);

    camera.MoveTo(40, -20, 0);  // at once on the next update
    camera.UpdateMove();
    EXPECT_FLOAT_EQ(camera.offsetX, 40);
    EXPECT_FLOAT_EQ(camera.offsetY, -20);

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
    EXPECT_EQ(camera.projection, MatrixOrthoOffCenterLH(256, 768, 432, 144, 0, 1000));
    camera.MoveTo(30, 0, 2);
    for (int i = 0; i < 3; ++i) camera.UpdateMove();

    camera.Restore(0);
    camera.UpdateMove();
    camera.UpdateZoom();
    EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    EXPECT_FLOAT_EQ(camera.offsetX, 0.0f);
    EXPECT_EQ(camera.projection, MatrixOrthoOffCenterLH(0, 1024, 576, 0, 0, 1000));
}
