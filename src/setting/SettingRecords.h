#pragma once

// Records that recur in many settings groups. Plain classes: members are public and read
// directly. Each record has one serialize operation that takes its members in file order
// (defined with the file format in SettingArchive.cpp).

#include <cstdint>
#include <string>

namespace Setting {

// The look of one kind of text.
class SettingFont {
public:
    std::string Name;               // face name
    int size = 0;                   // glyph size in pixels
    std::uint32_t foreColor = 0;    // 0xRRGGBB, fills the glyphs
    std::uint32_t shadowColor = 0;  // drop shadow
    std::uint32_t lineColor = 0;    // outline
    int withShadow = 1;             // non-zero: draw the shadow
    int withLine = 1;               // non-zero: outline in lineColor, zero: in foreColor

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

// A point in game pixels, origin top left, y downwards.
class SettingPoint {
public:
    int x = 0;
    int y = 0;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

// A size in pixels.
class SettingSize {
public:
    int width = 0;
    int height = 0;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
