#pragma once

// A sprite sheet played cell by cell, each frame for its own time in milliseconds; described by
// a ".frm" file in the texture folder's "Animation\" sub-folder.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/Object.h"

namespace Objects {

// What a ".frm" file holds.
struct FrameFileData {
    std::string imageFile;  // the sheet's file name, as UTF-8
    int sheetWidth = 0;
    int sheetHeight = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    std::vector<std::uint32_t> displayTimes;
    std::vector<int> secondValues;
};

// Parses the bytes of a ".frm" file; false for a truncated file or a negative name length.
bool ParseFrameFile(const std::string& bytes, FrameFileData& out);

class StopMotionAnimation : public Object {
public:
    enum PlayMode { Stopped = 0, Looping = 1, Once = 2 };

    StopMotionAnimation() = default;
    ~StopMotionAnimation() override;

    // Reads Texture\Animation\<name>.frm and makes the one-cell board. A file that cannot be
    // read gives false like every other failure.
    bool Load(const std::string& animationName);
    void Play(int mode);
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    // Where cell k of the sheet stands; false when there is no such cell layout.
    bool CellPosition(int frame, int& x, int& y) const;

    int sheetWidth = 0;
    int sheetHeight = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    std::vector<std::uint32_t> displayTimes;
    std::vector<int> secondValues;
    int frameCount = 0;
    int currentFrame = 0;
    int playMode = Stopped;
    std::uint32_t lastSwitchTime = 0;
    int flipVertically = 0;
    int mirror = 0;
    Drawing::TextureBoard* board = nullptr;
};

}  // namespace Objects
