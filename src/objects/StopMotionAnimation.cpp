/*
 * Loads a frame-by-frame animation from a ".frm" file and plays it by moving the source position
 * of a one-cell board across a sprite sheet. Load reads the file with ReadResourceFile, and
 * ParseFrameFile decodes it through FrameReader into sheet and cell sizes plus a display time per
 * frame. Those values are copied onto the object, and a board is then made for the sheet image.
 * Play resets the frame and the clock, Update advances currentFrame once the frame's time has
 * passed, and DrawWithParent turns currentFrame into a cell through CellPosition before drawing.
 */
#include "objects/StopMotionAnimation.h"

#include <cstdint>
#include <limits>

#include "debug/DebugManager.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "io/ResourceFile.h"
#include "platform/system/Clock.h"
#include "platform/system/CodePage.h"

namespace Objects {

namespace {

std::string AnimationFolder()
{
    auto* files = IO::FileManager::GetInstance();
    // Without a file manager the texture path part is empty, so only the sub-folder name is
    // returned.
    return (files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string()) + "Animation\\";
}

}  // namespace

namespace {

// Little-endian fields of a frame file, every length checked against what is left.
class FrameReader {
public:
    explicit FrameReader(const std::string& bytes) : bytes_(bytes) {}
    bool ReadInt(int& value)
    {
        if (Remaining() < 4) return false;
        std::uint32_t raw = 0;
        // The loop runs from the fourth byte down to the first, so the first byte ends up least
        // significant: bytes 01 02 00 00 give 0x0201, which is 513.
        for (int i = 3; i >= 0; --i) raw = (raw << 8) | static_cast<unsigned char>(bytes_[position_ + i]);
        value = static_cast<int>(raw);
        position_ += 4;
        return true;
    }
    bool ReadBytes(std::size_t count, std::string& out)
    {
        // Every read is checked against the bytes left, so a truncated file makes the read fail
        // instead of reading past the end.
        if (count > Remaining()) return false;
        out.assign(bytes_, position_, count);
        position_ += count;
        return true;
    }
    std::size_t Remaining() const { return bytes_.size() - position_; }

private:
    const std::string& bytes_;
    std::size_t position_ = 0;
};

}  // namespace

bool ParseFrameFile(const std::string& bytes, FrameFileData& out)
{
    FrameReader reader(bytes);
    int length = 0;
    // A negative stored length is rejected before it is cast to an unsigned size, where it would
    // become a huge count.
    if (!reader.ReadInt(length) || length < 0) return false;
    std::string name;
    if (!reader.ReadBytes(static_cast<std::size_t>(length), name)) return false;
    // The name field has a fixed stored length and may be padded with NUL bytes, so only the part
    // before the first NUL is kept.
    if (const auto end = name.find('\0'); end != std::string::npos) name.resize(end);
    // The sheet's name is stored in the content's code page, unlike the other engine files.
    out.imageFile = Platform::Cp932ToUtf8(name);
    int count = 0;
    if (!reader.ReadInt(out.sheetWidth) || !reader.ReadInt(out.sheetHeight) || !reader.ReadInt(out.cellWidth) ||
        !reader.ReadInt(out.cellHeight) || !reader.ReadInt(count)) {
        return false;
    }
    out.displayTimes.clear();
    out.secondValues.clear();
    if (count <= 0) return true;
    // Each frame takes 8 bytes, so the count is checked against what is left before any push_back
    // runs: 3 frames with 20 bytes left fail, because 20 / 8 is 2.
    if (static_cast<std::size_t>(count) > reader.Remaining() / 8) return false;
    for (int i = 0; i < count; ++i) {
        int time = 0;
        int second = 0;
        if (!reader.ReadInt(time) || !reader.ReadInt(second)) return false;
        // Display times are kept unsigned so that Update can compare them directly with the
        // unsigned clock difference.
        out.displayTimes.push_back(static_cast<std::uint32_t>(time));
        out.secondValues.push_back(second);
    }
    return true;
}

StopMotionAnimation::~StopMotionAnimation()
{
    // The board goes back to the manager only when a manager exists, and the pointer is nulled in
    // either case.
    if (board != nullptr) {
        if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(board);
        board = nullptr;
    }
    displayTimes.clear();
    secondValues.clear();
}

bool StopMotionAnimation::Load(const std::string& animationName)
{
    if (animationName.empty()) return false;
    const std::string folder = AnimationFolder();
    const std::string path = folder + animationName + ".frm";
    std::vector<std::uint8_t> data;
    // From the archives when the setting "pack" says so, else from disk; a file that cannot be
    // had is a failure like the others (never an exception out of the frame step).
    if (!IO::ReadResourceFile(path, data)) {
        Debug::DebugManager::Log("animation file cannot be read(" + path + ")");
        return false;
    }
    FrameFileData parsed;
    if (!ParseFrameFile(std::string(data.begin(), data.end()), parsed)) return false;
    sheetWidth = parsed.sheetWidth;
    sheetHeight = parsed.sheetHeight;
    cellWidth = parsed.cellWidth;
    cellHeight = parsed.cellHeight;
    displayTimes = std::move(parsed.displayTimes);
    secondValues = std::move(parsed.secondValues);
    // frameCount is the length of displayTimes, and Update and CellPosition check every index
    // against it.
    frameCount = static_cast<int>(displayTimes.size());
    // With a zero cell size no cell can be cut from the sheet, so Load returns false before any
    // board is made.
    if (cellWidth == 0 || cellHeight == 0) return false;
    // A board is made only when none exists yet, so calling Load again keeps the existing board
    // and its image.
    if (board == nullptr) {
        if (auto* boards = Drawing::TextureBoardManager::GetInstance()) {
            board = boards->CreateBoardFromFile(cellWidth, cellHeight, folder + parsed.imageFile);
        }
    }
    return true;
}

void StopMotionAnimation::Play(int mode)
{
    playMode = mode;
    currentFrame = 0;
    // Starting the clock here gives frame 0 its full display time, counted from this call.
    lastSwitchTime = Platform::timeGetTime();
}

void StopMotionAnimation::Update()
{
    // Without a board, while stopped, or with no frames, Update does nothing, so displayTimes is
    // never indexed when it is empty.
    if (board == nullptr || playMode == Stopped || frameCount <= 0) return;
    // currentFrame is a public field, so it is pulled back to 0 when it is out of range before it
    // indexes displayTimes.
    if (currentFrame >= frameCount || currentFrame < 0) currentFrame = 0;
    const std::uint32_t now = Platform::timeGetTime();
    // Unsigned subtraction keeps the elapsed time right across a clock wrap: lastSwitchTime
    // 4294967290 and now 10 give 16 ms.
    if (now - lastSwitchTime < displayTimes[currentFrame]) return;
    // The switch time becomes now rather than the due time, so a late call delays the later
    // frames, and one call advances at most one frame.
    lastSwitchTime = now;
    ++currentFrame;
    if (currentFrame >= frameCount) {
        currentFrame = 0;
        // Once mode stops after the last frame and leaves currentFrame at 0, while Looping mode
        // starts the sheet again.
        if (playMode == Once) playMode = Stopped;
    }
}

bool StopMotionAnimation::CellPosition(int frame, int& x, int& y) const
{
    if (frame < 0 || frame >= frameCount || cellWidth == 0 || cellHeight == 0) return false;
    // Sizes come from the file: computed wide, so that no value of them can trap or overflow;
    // a cell that lies outside what a position can express is no cell.
    const std::int64_t columns = std::int64_t{sheetWidth} / cellWidth;
    // A sheet narrower than one cell has no columns, and dividing by zero below would trap.
    if (columns == 0) return false;
    // Cells run left to right, then top to bottom: with sheetWidth 256 and cellWidth 64 there are
    // 4 columns, so frame 5 is at column 1, row 1, which gives x 64 and y cellHeight.
    const std::int64_t cx = std::int64_t{cellWidth} * (frame % columns);
    const std::int64_t cy = std::int64_t{cellHeight} * (frame / columns);
    constexpr std::int64_t low = std::numeric_limits<int>::min();
    constexpr std::int64_t high = std::numeric_limits<int>::max();
    if (cx < low || cx > high || cy < low || cy > high) return false;
    x = static_cast<int>(cx);
    y = static_cast<int>(cy);
    return true;
}

void StopMotionAnimation::DrawWithParent(const Transform* parent)
{
    if (board == nullptr) return;
    int cx = 0;
    int cy = 0;
    if (CellPosition(currentFrame, cx, cy)) {
        const auto fx = static_cast<float>(cx);
        const auto fy = static_cast<float>(cy);
        // When mirror is set it wins over flipVertically, so the two are never applied together.
        if (mirror != 0) {
            board->SetSourcePositionMirrored(fx, fy);
        } else if (flipVertically != 0) {
            board->SetSourcePositionFlippedV(fx, fy);
        } else {
            board->SetSourcePosition(fx, fy);
        }
    }
    // The board is drawn even when CellPosition fails, and it then shows the source position set
    // last.
    DrawBoardAt(board, *this, parent);
}

}  // namespace Objects
