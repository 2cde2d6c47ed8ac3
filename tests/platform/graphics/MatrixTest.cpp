/*
 * Checks the row-vector matrix helpers against fixed reference numbers. The orthographic and
 * look-at results are compared entry by entry. Translation, scaling and Z rotation are checked by
 * running sample points through TransformPoint. ExpectMatrix checks all sixteen entries within
 * 1e-6 and names the row and column of any miss.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Matrix.h"

using namespace Platform::Graphics;

namespace {
void ExpectMatrix(const Matrix& actual, const float (&expected)[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected[i][j], 1e-6f) << "row " << i << " col " << j;
}
}  // namespace

// Reference values as the classic D3DX functions produce them.
TEST(MatrixTest, OrthoOffCenterMapsScreenRectangle)
{
    const Matrix m = MatrixOrthoOffCenterLH(0, 1024, 576, 0, 0, 1000);
    // From l=0, r=1024, b=576, t=0, zn=0, zf=1000 the diagonal is 2/(r-l), 2/(t-b) = -2/576 (which
    // flips y), and 1/(zf-zn). The last row is (l+r)/(l-r) = -1, (t+b)/(b-t) = 1 and zn/(zn-zf) =
    // 0.
    const float expected[4][4] = {{2.0f / 1024, 0, 0, 0}, {0, -2.0f / 576, 0, 0}, {0, 0, 1.0f / 1000, 0}, {-1, 1, 0, 1}};
    ExpectMatrix(m, expected);
    float p[4];
    // The bottom-right corner at half depth maps as follows: x = 1024*2/1024 - 1 = 1, y =
    // 576*(-2/576) + 1 = -1, z = 500/1000 = 0.5.
    TransformPoint(m, 1024, 576, 500, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], -1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.5f, 1e-6f);
}

TEST(MatrixTest, OrthoOffCenterWithNonZeroNearPlaneAndZoomBox)
{
    // This box is the middle half of the 1024 x 576 screen. Its last row is 1024/-512 = -2,
    // 576/288 = 2 and 10/-100 = -0.1.
    const Matrix m = MatrixOrthoOffCenterLH(256, 768, 432, 144, 10, 110);
    const float expected[4][4] = {
        {2.0f / 512, 0, 0, 0}, {0, 2.0f / -288, 0, 0}, {0, 0, 0.01f, 0}, {1024.0f / -512, 576.0f / 288, 10.0f / -100, 1}};
    ExpectMatrix(m, expected);
}

TEST(MatrixTest, LookAtIsTranslationByMinusTheOffset)
{
    // The eye sits one unit behind the target along z with y up, so the axes are the unit axes.
    // Only the last row, -dot(axis, eye) = (-30, 12, 1), is left.
    const Matrix m = MatrixLookAtLH({30, -12, -1}, {30, -12, 0}, {0, 1, 0});
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-30, 12, 1, 1}};
    ExpectMatrix(m, expected);
}

TEST(MatrixTest, LookAtGeneralAxes)
{
    // eye (1, 2, 3) looking at the origin with y up, as D3DXMatrixLookAtLH computes it.
    const Matrix m = MatrixLookAtLH({1, 2, 3}, {0, 0, 0}, {0, 1, 0});
    // The columns are the camera's x, y and z axes. The last row puts the origin straight ahead at
    // depth sqrt(14), the eye's distance from it. The six-digit references need the looser 1e-5.
    const float expected[4][4] = {{-0.948683f, -0.169031f, -0.267261f, 0},
                                  {0, 0.845154f, -0.534522f, 0},
                                  {0.316228f, -0.507093f, -0.801784f, 0},
                                  {0, 0, 3.741657f, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], expected[i][j], 1e-5f);
}

TEST(MatrixTest, RowVectorCompositionAppliesLeftFactorFirst)
{
    // Scale about the centre of a 100 x 50 quad, then move it to (10, 20): the board transform.
    const Matrix world = MatrixMultiply(
        MatrixMultiply(MatrixMultiply(MatrixTranslation(-50, -25, 0), MatrixScaling(2, 2, 0)), MatrixTranslation(50, 25, 0)),
        MatrixTranslation(10, 20, 0));
    float p[4];
    // The corner (0, 0) goes to (-50, -25), is scaled to (-100, -50), moves back to (-50, -25) and
    // ends at (-40, -5). So the leftmost factor acts first.
    TransformPoint(world, 0, 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], -40);
    EXPECT_FLOAT_EQ(p[1], -5);
    TransformPoint(world, 100, 50, 0, p);
    EXPECT_FLOAT_EQ(p[0], 160);
    EXPECT_FLOAT_EQ(p[1], 95);
}

TEST(MatrixTest, RotationZTurnsClockwiseOnAYDownScreen)
{
    const Matrix r = MatrixRotationZ(static_cast<float>(M_PI / 2));
    float p[4];
    TransformPoint(r, 1, 0, 0, p);  // the right-hand direction turns to "down" (+y)
    EXPECT_NEAR(p[0], 0, 1e-6f);
    EXPECT_NEAR(p[1], 1, 1e-6f);
    // In row-vector form the sine sits at m[0][1] and its negation at m[1][0].
    EXPECT_NEAR(r.m[1][0], -1, 1e-6f);
}
