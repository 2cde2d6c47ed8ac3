/*
 * Tests the save-thumbnail functions against a 64x36 screen target on the recording device and a
 * file manager rooted in the fixture's folder. CaptureThumbnail scales the screen into
 * thumbnail.qve in the per-user folder, CopyThumbnailToSlot copies that file to a slot's name, and
 * RemoveSlotPicture deletes a slot's file. These functions are called without the fixture's
 * objects, yet their files land under the fixture's folders, so the FileManager and SettingManager
 * built in SetUp must exist before the first call. The tests check scaling, hex slot names,
 * replacement by rename, refusal of bad sizes and write failures, avoidance of the temporary
 * folder, and a read-only user folder.
 */
#include <algorithm>

#include "support/DrawingFixture.h"
#include "drawing/SaveThumbnail.h"
#include "drawing/Screen.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"

namespace SaveThumbnail = Drawing::SaveThumbnail;

namespace {

class SaveThumbnailTest : public DrawingTesting::DrawingFixture {
protected:
    void SetUp() override
    {
        // Every test paints and reads this 64x36 screen directly.
        Start(64, 36);
        std::filesystem::create_directories(folder / "System");
        std::filesystem::create_directories(folder / "temp");
        std::filesystem::create_directories(folder / "user");
        // Three roots: the system folder, the per-user folder and the temporary folder; each test
        // also checks the temporary one for files left behind.
        files = std::make_unique<IO::FileManager>(IO::FileManager::Locations{
            (folder / "System" / "zandrel").string(), (folder / "user").string(), (folder / "temp").string()});
        settings = std::make_unique<Setting::SettingManager>();
        settings->system.companyName = "Maker";
        settings->system.productName = "Game";
        settings->system.version = 100;
        // 16x9 is a quarter of the 64x36 screen on each side.
        settings->system.save.thumnailSize = {16, 9};
        // The company, product and version settings set this per-user path; version 100 is
        // expected as the folder 1.0.
        user = folder / "user" / "Maker" / "Game" / "1.0";
    }

    void TearDown() override
    {
        settings.reset();
        files.reset();
        DrawingFixture::TearDown();
    }

    // Paints the screen target: left half black, right half a colour.
    void PaintScreen(std::uint32_t right)
    {
        // Writes texels straight into the screen target's memory, stepping rows by its pitch, so
        // no draw call is involved.
        Platform::Graphics::Texture& screen = *graphics->screen->texture;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                reinterpret_cast<std::uint32_t*>(screen.Bits() + y * screen.Pitch())[x] = x < 32 ? 0xFF000000u : right;
    }

    Platform::Image::Picture Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Platform::Image::Picture picture;
        // A decode failure is reported with the path as a test failure.
        EXPECT_TRUE(Platform::Image::DecodePng(bytes.data(), bytes.size(), &picture)) << path;
        return picture;
    }

    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::filesystem::path user;
};

}  // namespace

TEST_F(SaveThumbnailTest, SlotNamesAreTwoLowerCaseHexDigits)
{
    // The slot number is written as two lower-case hex digits: 10 -> 0a, 100 -> 64, 199 -> c7.
    const std::pair<int, const char*> cases[] = {{0, "00.qvei"}, {10, "0a.qvei"}, {99, "63.qvei"},
                                                 {100, "64.qvei"}, {199, "c7.qvei"}};
    for (const auto& [slot, name] : cases) {
        const std::string path = SaveThumbnail::GetSlotThumbnailPath(slot);
        EXPECT_EQ(path.substr(path.size() - 7), name);
        // The last 7 characters are the slot's file name; everything before them must match the
        // thumbnail's own folder.
        EXPECT_EQ(path.substr(0, path.size() - 7), SaveThumbnail::GetThumbnailPath().substr(0, path.size() - 7));
    }
}

TEST_F(SaveThumbnailTest, CaptureWritesAScaledPictureAndRemovesTheCapture)
{
    PaintScreen(0xFF40C080);
    SaveThumbnail::CaptureThumbnail();
    ASSERT_TRUE(std::filesystem::exists(user / "thumbnail.qve"));
    EXPECT_FALSE(std::filesystem::exists(folder / "temp" / "thumbnail.qve.tmp"));
    const auto picture = Read(user / "thumbnail.qve");
    EXPECT_EQ(picture.width, 16);
    EXPECT_EQ(picture.height, 9);
    // Alpha is dropped at capture, so the black left half is stored as opaque black and not as
    // transparent.
    EXPECT_FALSE(picture.hasAlpha);  // captured without alpha: black stays opaque black
    EXPECT_EQ(picture.pixels[0], 0xFF000000u);
    // Pixel 15 is the last pixel of the first row in a 16-wide picture, inside the coloured right
    // half.
    EXPECT_EQ(picture.pixels[15], 0xFF40C080u);

    // Saving into slot 10 copies it byte for byte; saving again overwrites.
    SaveThumbnail::CopyThumbnailToSlot(10);
    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The slot's file holds the same bytes as the capture, so the copy does not re-encode it.
    EXPECT_EQ(bytes(user / "0a.qvei"), bytes(user / "thumbnail.qve"));
    PaintScreen(0xFF102030);
    SaveThumbnail::CaptureThumbnail();
    SaveThumbnail::CopyThumbnailToSlot(10);
    EXPECT_EQ(Read(user / "0a.qvei").pixels[15], 0xFF102030u);
}

// A slot's picture is written beside and renamed over the old one, never truncated and written in
// place: the old file (seen here through a second name) stays whole until the new one is complete,
// and nothing is left beside it.
TEST_F(SaveThumbnailTest, ASlotsPictureIsReplacedWholeNeverWrittenInPlace)
{
    PaintScreen(0xFF40C080);
    SaveThumbnail::CaptureThumbnail();
    SaveThumbnail::CopyThumbnailToSlot(10);
    // A hard link shares the file's contents. If the slot were rewritten in place, the second name
    // would show the new pixels; a rename gives the slot a new file and leaves the old contents
    // readable through the link.
    std::filesystem::create_hard_link(user / "0a.qvei", folder / "old-picture");
    const auto old = Read(folder / "old-picture").pixels;
    PaintScreen(0xFF102030);
    SaveThumbnail::CaptureThumbnail();
    SaveThumbnail::CopyThumbnailToSlot(10);
    EXPECT_EQ(Read(user / "0a.qvei").pixels[15], 0xFF102030u);
    EXPECT_EQ(Read(folder / "old-picture").pixels, old) << "the old file was not written over";
    // A link count of 1 shows that the slot's name now points to a different file from the linked
    // one.
    EXPECT_EQ(std::filesystem::hard_link_count(user / "0a.qvei"), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(user))
        EXPECT_EQ(entry.path().filename().string().find(".QVe"), std::string::npos) << entry.path();
}

TEST_F(SaveThumbnailTest, FailuresLeaveEveryFileAsItWas)
{
    // No capture ever made: the slot gets no thumbnail.
    SaveThumbnail::CopyThumbnailToSlot(3);
    // With no thumbnail.qve yet, nothing is copied and no slot file appears.
    EXPECT_FALSE(std::filesystem::exists(user / "03.qvei"));

    PaintScreen(0xFFFFFFFF);
    SaveThumbnail::CaptureThumbnail();
    const auto before = Read(user / "thumbnail.qve").pixels;
    PaintScreen(0xFF0000FF);
    // The capture fails when texture creation fails; the earlier thumbnail must survive it byte
    // for byte in pixels.
    Recording().createTextureResult = Platform::Graphics::Result::OutOfMemory;  // the capture fails
    SaveThumbnail::CaptureThumbnail();
    EXPECT_EQ(Read(user / "thumbnail.qve").pixels, before);
    EXPECT_TRUE(Logged("SaveThumbnail: the screen could not be captured; the save keeps no picture.\n"));
    Recording().createTextureResult = Platform::Graphics::Result::Ok;
    // A 0x0 size is dropped without replacing the file and without leaving a temporary capture.
    settings->system.save.thumnailSize = {0, 0};  // no usable size: nothing is saved
    SaveThumbnail::CaptureThumbnail();
    EXPECT_EQ(Read(user / "thumbnail.qve").pixels, before);
    EXPECT_FALSE(std::filesystem::exists(folder / "temp" / "thumbnail.qve.tmp"));

    // A slot's picture that cannot be written says where and why.
    std::filesystem::create_directories(user / "05.qvei" / "inside");
    SaveThumbnail::CopyThumbnailToSlot(5);
    const auto lines = debug->Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                               return line.rfind("SaveThumbnail: the slot's picture could not be written.(", 0) == 0 &&
                                      line.find("05.qvei: ") != std::string::npos;
                           }),
              lines.end());
}

TEST_F(SaveThumbnailTest, TheCaptureNeverGoesThroughTheSharedTemporaryFolder)
{
    // Another account's traps at the old fixed capture name: a directory blocking it, and a link
    // pointing at a file of the player's.
    const std::filesystem::path victim = folder / "user" / "precious.txt";
    std::ofstream(victim) << "keep me";
    for (const bool asLink : {false, true}) {
        const std::filesystem::path trap = folder / "temp" / "thumbnail.qve.tmp";
        std::filesystem::remove_all(trap);
        if (asLink) std::filesystem::create_symlink(victim, trap);
        else std::filesystem::create_directory(trap);
        std::filesystem::remove(user / "thumbnail.qve");
        PaintScreen(asLink ? 0xFF204060u : 0xFF604020u);
        SaveThumbnail::CaptureThumbnail();
        ASSERT_TRUE(std::filesystem::exists(user / "thumbnail.qve")) << asLink;
        EXPECT_EQ(Read(user / "thumbnail.qve").pixels[15], asLink ? 0xFF204060u : 0xFF604020u);
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
        // What was placed at that name must be left as it was.
        EXPECT_TRUE(std::filesystem::is_symlink(trap) || std::filesystem::is_directory(trap));
    }
    // Nothing of ours is left in the temporary folder.
    std::size_t entries = 0;
    // Counts every entry except the one placed by the test; the capture must leave nothing else in
    // the temporary folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "temp")) entries += entry.path().filename() != "thumbnail.qve.tmp";
    EXPECT_EQ(entries, 0u);
}

TEST_F(SaveThumbnailTest, AThumbnailSizeBeyondATextureIsRefused)
{
    PaintScreen(0xFF336699u);
    SaveThumbnail::CaptureThumbnail();
    const auto before = Read(user / "thumbnail.qve").pixels;
    // Each size is refused: both sides far too large, a width of 8193, and a height at the largest
    // int. The file stays as it was and one log line gives the size.
    for (const Setting::SettingSize size : {Setting::SettingSize{100000, 100000}, Setting::SettingSize{8193, 9},
                                            Setting::SettingSize{16, 2147483647}}) {
        settings->system.save.thumnailSize = size;
        SaveThumbnail::CaptureThumbnail();
        EXPECT_EQ(Read(user / "thumbnail.qve").pixels, before) << size.width << "x" << size.height;
        EXPECT_TRUE(Logged("SaveThumbnail: thumbnail size " + std::to_string(size.width) + "x" +
                           std::to_string(size.height) + " out of range.\n"));
    }
    // 8193 is refused but 8192 is taken, so 8192 on a side is the limit and is included.
    settings->system.save.thumnailSize = {8192, 2};  // the largest side allowed still works
    SaveThumbnail::CaptureThumbnail();
    EXPECT_EQ(Read(user / "thumbnail.qve").width, 8192);
}

// A run that may write nothing in the per-user folder (another copy of the game may be saving
// there, its pictures in use): the current thumbnail, the slots' pictures stay as they are.
TEST_F(SaveThumbnailTest, ARunThatMayWriteNothingThereLeavesEveryPicture)
{
    PaintScreen(0xFF40C080);
    SaveThumbnail::CaptureThumbnail();
    SaveThumbnail::CopyThumbnailToSlot(10);
    SaveThumbnail::CopyThumbnailToSlot(11);
    const auto before = Read(user / "thumbnail.qve").pixels;

    // A non-empty reason makes the user data read-only; the capture, the copy and the removal must
    // each leave the files alone, and the copy reports false.
    files->MakeUserDataReadOnly("the folder: no lock");
    PaintScreen(0xFF102030);
    SaveThumbnail::CaptureThumbnail();
    EXPECT_EQ(Read(user / "thumbnail.qve").pixels, before);
    EXPECT_FALSE(SaveThumbnail::CopyThumbnailToSlot(12));
    EXPECT_FALSE(std::filesystem::exists(user / "0c.qvei"));
    SaveThumbnail::RemoveSlotPicture(10);
    EXPECT_TRUE(std::filesystem::exists(user / "0a.qvei"));

    // An empty reason lifts the read-only state, and removal works again.
    files->MakeUserDataReadOnly("");
    SaveThumbnail::RemoveSlotPicture(11);
    EXPECT_FALSE(std::filesystem::exists(user / "0b.qvei"));
}
