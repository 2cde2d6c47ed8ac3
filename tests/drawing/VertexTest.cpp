/*
 * Tests that Drawing::Vertex::Update writes the quad's four corners into its vertex buffer, and
 * how Create and Update behave when buffers, writes or the device fail. Each vertex sits on a
 * pixel corner, and its diffuse colour takes its alpha from the quad's alpha field.
 */
#include "support/DrawingFixture.h"
#include "drawing/Vertex.h"

using namespace Platform::Graphics;

class VertexTest : public DrawingTesting::DrawingFixture {};

TEST_F(VertexTest, CornersAreShiftedByHalfAPixelAndColoursFollowTheCornerOrder)
{
    Drawing::Vertex quad;
    ASSERT_TRUE(quad.Create());
    quad.width = 100;
    quad.height = 50;
    const std::uint32_t colors[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    std::copy(std::begin(colors), std::end(colors), quad.colors);
    quad.alpha = 128;
    quad.Update();
    const QuadVertex* v = quad.vertexBuffer->Vertices();
    // Each corner is shifted by half a pixel, so width 100 gives x 99.5 and -0.5, and height 50
    // gives y 49.5 and -0.5.
    const float expected[4][2] = {{99.5f, -0.5f}, {99.5f, 49.5f}, {-0.5f, -0.5f}, {-0.5f, 49.5f}};
    // Vertices 0 to 3 take colors[2], [3], [0], [1], and the top byte becomes alpha 128 (0x80).
    const std::uint32_t diffuse[4] = {0x80FF0000, 0x80FFFFFF, 0x800000FF, 0x8000FF00};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].diffuse, diffuse[i]) << i;
    }
    // The colours' own alpha never reaches the buffer.
    std::fill(std::begin(quad.colors), std::end(quad.colors), 0x00FFFFFFu);
    quad.alpha = 255;
    quad.Update();
    EXPECT_EQ(quad.vertexBuffer->Vertices()[0].diffuse, 0xFFFFFFFFu);
}

TEST_F(VertexTest, CreationFailuresAndFailedWrites)
{
    Recording().failVertexBuffers = true;
    Drawing::Vertex quad;
    EXPECT_FALSE(quad.Create());
    EXPECT_TRUE(Logged("Vertex: create vertexBuffer failed.\n"));

    Recording().failVertexBuffers = false;
    Drawing::Vertex kept;
    ASSERT_TRUE(kept.Create());
    kept.width = 4;
    kept.height = 4;
    kept.Update();
    Recording().failVertexWrites = true;
    kept.width = 8;
    kept.Update();  // the buffer keeps its previous contents
    // 3.5 is the old width 4 minus half a pixel; width 8 would have written 7.5.
    EXPECT_FLOAT_EQ(kept.vertexBuffer->Vertices()[0].x, 3.5f);

    // Once the device is released, Create fails without writing a log line, unlike the failed
    // buffer above.
    graphics->Release();
    Drawing::Vertex withoutDevice;
    const auto before = debug->Lines().size();
    EXPECT_FALSE(withoutDevice.Create());
    EXPECT_EQ(debug->Lines().size(), before);
}
