/*
 * Serialises the sample's object, layout and frame-animation records into byte strings through
 * ByteWriter, which appends integers and length-prefixed strings to one growing buffer. Each
 * ObjectFile overload writes a type tag string first and then its fields in a fixed order, and
 * WriteParts and WriteAnimations write counted lists. LayoutFile writes an item count and then,
 * for each item, either a board's full record or a file reference's single text; BoardItem and
 * FileItem build those two kinds of LayoutItem. The results are plain strings that the caller
 * writes to disk.
 */
#pragma once

// Writers of the engine's binary content files: ".qvobj" object files, ".qvlay" layout files and
// ".frm" frame-animation files. The program only reads them; the sample generator writes the
// sample game's files with these and the tests build their fixtures with them.
// All integers are 4-byte little-endian; strings are an integer byte length and UTF-8 bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace SampleFormats {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class ByteWriter {
public:
    // Negative values go through the unsigned cast, so -1 is written as FF FF FF FF; 258 is
    // written as 02 01 00 00, lowest byte first.
    ByteWriter& Int(int value)
    {
        const auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteWriter& String(const std::string& text)
    {
        // The length counts bytes, not letters: a two-letter Japanese name in UTF-8 takes six
        // bytes and writes 6.
        Int(static_cast<int>(text.size()));
        bytes += text;
        return *this;
    }
    ByteWriter& Board(const Rect& r) { return Int(r.x).Int(r.y).Int(r.width).Int(r.height); }
    // Appends the bytes with no length prefix, unlike String.
    ByteWriter& Raw(const std::string& raw)
    {
        bytes += raw;
        return *this;
    }
    std::string bytes;
};

struct AnimationPart {
    int duration = 0;
    Rect source;
};

struct Animation {
    std::string name;
    int x = 0, y = 0;
    std::vector<AnimationPart> parts;
};

struct BodyPart {
    std::string name;
    int x = 0, y = 0;
    std::vector<Rect> frames;
};

struct Character {
    std::string name, imageFile;
    int anchorX = 0, anchorY = 0;
    Rect body;
    std::vector<BodyPart> faces, eyes, cheeks, mouths;
    std::vector<Animation> backAnimations, frontAnimations;
};

struct Accessory {
    std::string name, imageFile;
    int anchorX = 0, anchorY = 0;
    Rect rect;
    std::vector<Animation> animations;
};

struct Button {
    std::string name, imageFile, clickSound;
    Rect normal, hover, pressed, disabled;
    bool withEffect = false;  // write the two optional trailing strings
    std::string clickEffect = {}, clickEffectOption = {};
};

struct Scrollbar {
    std::string name, imageFile;
    int orientation = 1, minimum = 0, maximum = 0;
    Rect track, thumb, thumbDragged;
};

inline void WriteAnimations(ByteWriter& w, const std::vector<Animation>& animations)
{
    w.Int(static_cast<int>(animations.size()));
    for (const Animation& a : animations) {
        w.String(a.name).Int(a.x).Int(a.y).Int(static_cast<int>(a.parts.size()));
        // An integer 0 comes before each part's duration and source rectangle.
        for (const AnimationPart& p : a.parts) w.Int(0).Int(p.duration).Board(p.source);
    }
}

inline void WriteParts(ByteWriter& w, const std::vector<BodyPart>& parts)
{
    w.Int(static_cast<int>(parts.size()));
    for (const BodyPart& p : parts) {
        // As with animation parts, an integer 0 leads each part, before its name.
        w.Int(0).String(p.name).Int(p.x).Int(p.y).Int(static_cast<int>(p.frames.size()));
        for (const Rect& r : p.frames) w.Board(r);
    }
}

inline std::string ObjectFile(const Character& c)
{
    ByteWriter w;
    // The format is positional with no field names, so reordering these calls changes the bytes
    // written.
    w.String("character").String(c.name).String(c.imageFile).Int(c.anchorX).Int(c.anchorY).Board(c.body);
    WriteParts(w, c.faces);
    WriteParts(w, c.eyes);
    WriteParts(w, c.cheeks);
    WriteParts(w, c.mouths);
    WriteAnimations(w, c.backAnimations);
    WriteAnimations(w, c.frontAnimations);
    return w.bytes;
}

inline std::string ObjectFile(const Accessory& a)
{
    ByteWriter w;
    w.String("accessory").String(a.name).String(a.imageFile).Int(a.anchorX).Int(a.anchorY).Board(a.rect);
    WriteAnimations(w, a.animations);
    return w.bytes;
}

inline std::string ObjectFile(const Button& b)
{
    ByteWriter w;
    w.String("button").String(b.name).String(b.imageFile).String(b.clickSound);
    w.Board(b.normal).Board(b.hover).Board(b.pressed).Board(b.disabled);
    // Without withEffect the record ends after the four rectangles; with it, both strings follow,
    // and an empty one is written as just a length of 0.
    if (b.withEffect) w.String(b.clickEffect).String(b.clickEffectOption);
    return w.bytes;
}

inline std::string ObjectFile(const Scrollbar& s)
{
    ByteWriter w;
    w.String("scrollbar").String(s.name).String(s.imageFile).Int(s.orientation).Int(s.minimum).Int(s.maximum);
    w.Board(s.track).Board(s.thumb).Board(s.thumbDragged);
    return w.bytes;
}

// One item of a layout: a board (name, image, rectangle) or a reference to an object file
// ("accessory", "button" with "file#name", "scrollbar").
struct LayoutItem {
    int x = 0, y = 0;
    std::string type;
    std::string name;  // board: its name; others: the stored text
    std::string imageFile;
    Rect source;
};

// Each item begins with an integer 0, then its position and its type text.
inline std::string LayoutFile(const std::vector<LayoutItem>& items)
{
    ByteWriter w;
    w.Int(static_cast<int>(items.size()));
    for (const LayoutItem& item : items) {
        w.Int(0).Int(item.x).Int(item.y).String(item.type);
        // Only the type text "board" selects the full record; any other type, such as "button",
        // writes just the name text.
        if (item.type == "board") {
            w.String(item.name).String(item.imageFile).Board(item.source);
        } else {
            w.String(item.name);
        }
    }
    return w.bytes;
}

inline LayoutItem BoardItem(int x, int y, std::string name, std::string image, Rect source)
{
    return {x, y, "board", std::move(name), std::move(image), source};
}

inline LayoutItem FileItem(int x, int y, std::string type, std::string text)
{
    // A file reference has no image or source rectangle; these stay empty and LayoutFile never
    // writes them.
    return {x, y, std::move(type), std::move(text), {}, {}};
}

struct FrameFile {
    std::string imageFileCp932;  // the sheet's name in the content's code page
    int sheetWidth = 0, sheetHeight = 0, cellWidth = 0, cellHeight = 0;
    std::vector<int> displayTimes;
};

inline std::string FrameFileBytes(const FrameFile& f)
{
    ByteWriter w;
    w.String(f.imageFileCp932).Int(f.sheetWidth).Int(f.sheetHeight).Int(f.cellWidth).Int(f.cellHeight);
    w.Int(static_cast<int>(f.displayTimes.size()));
    // An integer 0 follows each display time, so n times take 8n bytes after the count.
    for (int t : f.displayTimes) w.Int(t).Int(0);
    return w.bytes;
}

}  // namespace SampleFormats
