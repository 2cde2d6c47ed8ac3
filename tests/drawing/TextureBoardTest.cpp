/*
 * Tests TextureBoardManager and TextureBoard on the recording device. It creates boards from
 * images, files, archives, blank textures, wrapped device textures, screen captures and clones,
 * and checks that textures are shared by exact path and freed with their last holder. It also
 * checks the log lines for each failure, the world transform about the board's centre, the blend
 * states Draw sets, and the source-rectangle setters. DrawingFixture supplies the manager, the
 * recording device, the log checks, PNG writing and the scratch folder.
 */
#include <cmath>

#include "support/DrawingFixture.h"

using namespace Platform::Graphics;
using Drawing::TextureBoard;

class TextureBoardTest : public DrawingTesting::DrawingFixture {};

// Every board keeps its own place in the manager's list for a release in constant time: a list
// open to anyone could be cleared or reordered under those places.
template <class Manager>
concept BoardListOpenToChange = requires(Manager& manager) { manager.boards.clear(); };

// The concept is false only if `boards` cannot be reached from outside the manager; only Boards(),
// a read view, is open to callers.
TEST_F(TextureBoardTest, OnlyTheManagerChangesItsListOfBoards)
{
    EXPECT_FALSE(BoardListOpenToChange<Drawing::TextureBoardManager>);
    TextureBoard* board = boards->CreateBoard(4, 4, 0);
    ASSERT_NE(board, nullptr);
    // Creating adds the board to the list, and releasing removes it again.
    EXPECT_EQ(boards->Boards(), std::list<TextureBoard*>{board});
    boards->ReleaseBoard(board);
    EXPECT_TRUE(boards->Boards().empty());
}

TEST_F(TextureBoardTest, BoardsShareTexturesByExactPathAndFreeThemWithTheLastHolder)
{
    const std::string path = WritePng("pic.png", 300, 200, 0xFF336699);
    TextureBoard* first = boards->CreateBoardFromImage(path);
    ASSERT_NE(first, nullptr);
    // A board made from an image takes the picture's own size, sits at x 0, scale 1 and alpha 255,
    // and has white corner colours.
    EXPECT_EQ(first->vertex->width, 300);
    EXPECT_EQ(first->vertex->height, 200);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->scale, 1.0f);
    EXPECT_EQ(first->vertex->alpha, 255);
    EXPECT_EQ(first->vertex->colors[3], 0xFFFFFFFFu);
    EXPECT_EQ(first->texture->name, path);
    EXPECT_EQ(first->texture->width, 300);

    // The requested 50x50 does not stop the board from sharing the texture already loaded for this
    // path.
    TextureBoard* second = boards->CreateBoardFromFile(50, 50, path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->texture, first->texture);
    std::weak_ptr<Drawing::Texture> shared = first->texture;

    // Another spelling of the same file is another texture.
    std::string upper = path;
    // The path ends in "pic.png", so size - 7 is where "pic" starts; the copy differs only in
    // case.
    upper.replace(upper.size() - 7, 3, "PIC");
    std::filesystem::copy_file(path, upper);
    TextureBoard* other = boards->CreateBoardFromImage(upper);
    ASSERT_NE(other, nullptr);
    // Textures are keyed by the exact string, so a different spelling loads a second texture.
    EXPECT_NE(other->texture, first->texture);

    boards->ReleaseBoard(first);
    // The texture survives the first release because the second board still holds it, and it
    // expires with the second.
    EXPECT_FALSE(shared.expired());
    EXPECT_EQ(second->texture->texture->Width(), 300);
    boards->ReleaseBoard(second);
    EXPECT_TRUE(shared.expired());
    TextureBoard* third = boards->CreateBoardFromImage(path);  // loaded again
    ASSERT_NE(third, nullptr);
    // Two boards remain: the differently spelled one and the reloaded one. Releasing null changes
    // nothing.
    EXPECT_EQ(boards->Boards().size(), 2u);
    boards->ReleaseBoard(nullptr);
    EXPECT_EQ(boards->Boards().size(), 2u);
}

TEST_F(TextureBoardTest, MissingPictureLogsBothLinesAndYieldsNoBoard)
{
    const std::string path = (folder / "missing.png").string();
    EXPECT_EQ(boards->CreateBoardFromFile(10, 10, path), nullptr);
    const auto lines = debug->Lines();
    // The first line carries no newline; the line right after it must be the TextureException
    // line, which does.
    const auto found = std::find(lines.begin(), lines.end(), "ファイルが見つかりません。(" + path + ")");
    ASSERT_NE(found, lines.end());
    ASSERT_NE(found + 1, lines.end());
    EXPECT_EQ(*(found + 1), "TextureException: load texture failed.(" + path + ")\n");
    EXPECT_TRUE(boards->Boards().empty());

    // A file that is there but is no picture is not reported missing: the line says it cannot be
    // decoded, and why.
    const std::string text = (folder / "text.png").string();
    std::ofstream(text) << "hello";
    EXPECT_EQ(boards->CreateBoardFromImage(text), nullptr);
    // A file that exists but holds no PNG is reported as not decodable, with the reason after the
    // path, and never as missing.
    EXPECT_TRUE(Logged("Texture: the picture cannot be decoded.(" + text + ": no PNG header)\n"));
    EXPECT_FALSE(Logged("ファイルが見つかりません。(" + text + ")"));
    // Neither is an empty file or a folder in a picture's place: each line names what it found.
    const std::string empty = (folder / "empty.png").string();
    std::ofstream(empty).flush();
    const std::string inPlace = (folder / "folder.png").string();
    std::filesystem::create_directory(inPlace);
    EXPECT_EQ(boards->CreateBoardFromImage(empty), nullptr);
    EXPECT_EQ(boards->CreateBoardFromImage(inPlace), nullptr);
    EXPECT_TRUE(Logged("Texture: the picture file is empty.(" + empty + ")\n"));
    EXPECT_TRUE(Logged("Texture: the picture's name is a folder.(" + inPlace + ")\n"));
    for (const std::string& there : {empty, inPlace}) EXPECT_FALSE(Logged("ファイルが見つかりません。(" + there + ")"));
    // A picture wider or higher than any texture is no picture: the line says so.
    for (const auto& [w, h] : {std::pair{16385, 1}, std::pair{1, 40000}}) {
        const std::string huge = WritePng("huge.png", w, h, 0xFF000000);
        EXPECT_EQ(boards->CreateBoardFromImage(huge), nullptr);
        EXPECT_TRUE(Logged("Texture: the picture cannot be decoded.(" + huge + ": picture too large)\n")) << w << "x" << h;
    }
    // A damaged picture whose header reads: its pixels do not.
    const std::string damaged = WritePng("damaged.png", 64, 64, 0xFF000000);
    // Cutting 30 bytes leaves the header readable but the pixel data short; only the start of the
    // line is checked, since the reason depends on the decoder.
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) - 30);
    EXPECT_EQ(boards->CreateBoardFromImage(damaged), nullptr);
    const auto decoded = debug->Lines();
    EXPECT_NE(std::find_if(decoded.begin(), decoded.end(),
                           [&](const std::string& line) {
                               return line.rfind("Texture: the picture cannot be decoded.(" + damaged + ": ", 0) == 0;
                           }),
              decoded.end());
}

TEST_F(TextureBoardTest, PackedResourcesComeOnlyFromTheArchives)
{
    const std::string onDisk = WritePng("disk.png", 4, 4, 0xFFFFFFFF);
    // Static because the override callback captures nothing and can reach only storage like this.
    static std::string archived;
    archived.clear();
    std::uint32_t pixels[6] = {};
    // The row pitch 12 is 3 texels of 4 bytes.
    ASSERT_TRUE(Platform::Image::EncodePng(pixels, 3, 2, 12, true, &archived));
    IO::SetResourceOverridesForTesting({1, [](const std::string& path, std::vector<std::uint8_t>& bytes) {
                                            if (path != "Texture\\packed.png") return false;
                                            bytes.assign(archived.begin(), archived.end());
                                            return true;
                                        }});
    // While the overrides are set, a real file on disk is reported missing; only paths the archive
    // answers load.
    EXPECT_EQ(boards->CreateBoardFromImage(onDisk), nullptr);
    EXPECT_TRUE(Logged("ファイルが見つかりません。(" + onDisk + ")"));
    TextureBoard* packed = boards->CreateBoardFromImage("Texture\\packed.png");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->vertex->width, 3);
    // A disk request of the same path shares the archive's texture.
    TextureBoard* fromDisk = boards->CreateBoardFromDiskFile(3, 2, "Texture\\packed.png");
    ASSERT_NE(fromDisk, nullptr);
    EXPECT_EQ(fromDisk->texture, packed->texture);
}

TEST_F(TextureBoardTest, BlankWrappedCapturedAndClonedBoards)
{
    // A blank texture has no name, so it is never found by path; a height of 0 is refused.
    TextureBoard* blank = boards->CreateBoardWithBlankTexture(70, 40, 64, 32);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->texture->name.empty());
    EXPECT_EQ(blank->texture->width, 64);
    EXPECT_EQ(blank->texture->height, 32);
    EXPECT_EQ(boards->CreateBoardWithBlankTexture(70, 0, 64, 32), nullptr);

    // A third argument of 0 gives a board without a texture.
    TextureBoard* plain = boards->CreateBoard(10, 10, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->texture);

    TexturePtr movie;
    ASSERT_EQ(Recording().CreateTexture(16, 8, Format::A8R8G8B8, Usage::None, &movie), Result::Ok);
    TextureBoard* wrapped = boards->CreateBoardFromD3DTexture(32, 16, 16, 8, movie);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->texture->texture, movie);
    EXPECT_EQ(wrapped->texture->width, 16);
    // Wrapping the same device texture twice gives one shared Drawing::Texture; a null texture is
    // refused.
    TextureBoard* again = boards->CreateBoardFromD3DTexture(32, 16, 16, 8, movie);
    EXPECT_EQ(again->texture, wrapped->texture);
    EXPECT_EQ(boards->CreateBoardFromD3DTexture(32, 16, 16, 8, nullptr), nullptr);

    TextureBoard* capture = boards->CreateScreenCaptureBoard(1);
    ASSERT_NE(capture, nullptr);
    // A capture board takes the back buffer's size, 1024 wide here.
    EXPECT_EQ(capture->vertex->width, 1024);
    EXPECT_EQ(capture->texture->texture->GetFormat(), Format::A8R8G8B8);

    // A clone shares the texture but has its own scale and vertex, so changing the clone leaves
    // the original alone. A board without a texture, or null, cannot be cloned.
    TextureBoard* clone = boards->CloneBoard(blank);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->texture, blank->texture);
    clone->scale = 1.5f;
    clone->vertex->alpha = 10;
    EXPECT_EQ(blank->scale, 1.0f);
    EXPECT_EQ(blank->vertex->alpha, 255);
    EXPECT_EQ(boards->CloneBoard(plain), nullptr);
    EXPECT_EQ(boards->CloneBoard(nullptr), nullptr);

    // A texture step on a board that has one: kept or replaced as each step says.
    EXPECT_TRUE(blank->CaptureScreen(0));
    EXPECT_TRUE(Logged("TextureBoard: exists texture.\n"));
    EXPECT_TRUE(blank->CreateVertex(1, 1));
    EXPECT_TRUE(Logged("TextureBoard: exists vertex.\n"));
    EXPECT_EQ(blank->vertex->width, 70);

    Recording().createTextureResult = Result::OutOfMemory;
    // With texture creation failing, a board that needs a texture is refused and two lines are
    // logged; the capture board logs its own line with empty parentheses.
    EXPECT_EQ(boards->CreateBoard(8, 8, 1), nullptr);
    EXPECT_TRUE(Logged("Texture: create texture failed.(E_OUTOFMEMORY)\n"));
    EXPECT_TRUE(Logged("TextureException: load texture failed.\n"));
    EXPECT_EQ(boards->CreateScreenCaptureBoard(0), nullptr);
    EXPECT_TRUE(Logged("TextureException: load backbuffer texture failed.()\n"));
}

TEST_F(TextureBoardTest, WorldTransformScalesAndTurnsAboutTheCentre)
{
    // Scale and rotation act about the board's centre (50, 25), then x and y are added. Corner (0,
    // 0) becomes (-50, -25) * 2 = (-100, -50), plus the centre gives (-50, -25), plus (10, 20)
    // gives (-40, -5). Corner (100, 50) becomes (100, 50) + (50, 25) + (10, 20) = (160, 95).
    TextureBoard* board = boards->CreateBoard(100, 50, 0);
    board->x = 10;
    board->y = 20;
    board->scale = 2.0f;
    float p[4];
    TransformPoint(board->WorldTransform(nullptr), 0, 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], -40);
    EXPECT_FLOAT_EQ(p[1], -5);
    TransformPoint(board->WorldTransform(nullptr), 100, 50, 0, p);
    EXPECT_FLOAT_EQ(p[0], 160);
    EXPECT_FLOAT_EQ(p[1], 95);

    board->scale = 1.0f;
    // A half turn about the centre sends (0, 0) to (100, 50); then the offset (10, 20) and the
    // parent's (5, 6) follow.
    board->rotationZ = static_cast<float>(M_PI);
    const Matrix parent = MatrixTranslation(5, 6, 0);
    TransformPoint(board->WorldTransform(&parent), 0, 0, 0, p);
    EXPECT_NEAR(p[0], 100 + 10 + 5, 1e-4);
    EXPECT_NEAR(p[1], 50 + 20 + 6, 1e-4);
}

TEST_F(TextureBoardTest, DrawSetsBlendStatesByModeAndKeepsThemForUnknownModes)
{
    TextureBoard* textured = boards->CreateBoardWithBlankTexture(8, 8, 8, 8);
    TextureBoard* plain = boards->CreateBoard(8, 8, 0);
    struct Case {
        int mode;
        BlendOp op;
        BlendFactor destination;
    };
    // Mode 0 is normal alpha blending, 1 is additive (destination One), 2 is reverse subtract.
    // Mode 7 is unknown and expects mode 2's states because Draw leaves them unchanged, so case 7
    // must come right after case 2.
    const Case cases[] = {{0, BlendOp::Add, BlendFactor::InvSrcAlpha},
                          {1, BlendOp::Add, BlendFactor::One},
                          {2, BlendOp::RevSubtract, BlendFactor::InvSrcAlpha},
                          {7, BlendOp::RevSubtract, BlendFactor::InvSrcAlpha}};
    for (const Case& c : cases) {
        textured->blendMode = c.mode;
        textured->Draw();
        const auto& draw = Recording().draws.back();
        EXPECT_EQ(draw.blendOp, c.op) << c.mode;
        EXPECT_EQ(draw.sourceBlend, BlendFactor::SrcAlpha);
        EXPECT_EQ(draw.destinationBlend, c.destination) << c.mode;
        EXPECT_TRUE(draw.alphaBlend);
        EXPECT_EQ(draw.filter, Filter::Point);
        EXPECT_EQ(draw.texture, textured->texture->texture);
        EXPECT_EQ(draw.colorSource, ColorSource::TextureTimesDiffuse);
    }
    // A board without a texture draws with no texture and diffuse colour only.
    plain->Draw();
    EXPECT_EQ(Recording().draws.back().texture, nullptr);
    EXPECT_EQ(Recording().draws.back().colorSource, ColorSource::Diffuse);
}

TEST_F(TextureBoardTest, SourceRectangleSettersPickTheQuadSizedRectangle)
{
    // A 20x10 quad over an 80x40 texture: setting (20, 10) gives u from 20/80 = 0.25 to 40/80 =
    // 0.5 and v from 10/40 = 0.25 to 20/40 = 0.5. Flipped swaps the two v values and mirrored
    // swaps the two u values at each vertex.
    TextureBoard* board = boards->CreateBoardWithBlankTexture(20, 10, 80, 40);
    struct Case {
        void (TextureBoard::*set)(float, float);
        float uv[4][2];
    };
    const Case cases[] = {
        {&TextureBoard::SetSourcePosition, {{0.5f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.25f}, {0.25f, 0.5f}}},
        {&TextureBoard::SetSourcePositionFlippedV, {{0.5f, 0.5f}, {0.5f, 0.25f}, {0.25f, 0.5f}, {0.25f, 0.25f}}},
        {&TextureBoard::SetSourcePositionMirrored, {{0.25f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        (board->*c.set)(20, 10);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(board->vertex->vertices[i].u, c.uv[i][0]) << i;
            EXPECT_FLOAT_EQ(board->vertex->vertices[i].v, c.uv[i][1]) << i;
        }
    }
    TextureBoard* plain = boards->CreateBoard(20, 10, 0);
    // Without a texture the setter leaves the vertices alone, so vertex 0 keeps u = 1.
    plain->SetSourcePosition(20, 10);  // no texture: nothing changes
    EXPECT_FLOAT_EQ(plain->vertex->vertices[0].u, 1.0f);
}
