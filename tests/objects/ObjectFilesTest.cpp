// The engine's own binary files: object files, layout files and frame-animation files, read from
// hand-written bytes, from the sample generator's writers, and from damaged copies.

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "support/ObjectsFixture.h"
#include "controls/Accessory.h"
#include "controls/Button.h"
#include "controls/Scrollbar.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/LayoutObject.h"
#include "objects/ObjectLoader.h"
#include "objects/StopMotionAnimation.h"
#include "platform/fs/FileSystem.h"

namespace {

using ObjectsTesting::ObjectsFixture;
namespace SF = SampleFormats;

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A button "ok" on "btn.png" without a click sound, four boards, no trailing effect strings.
const std::string ButtonFixture = Bytes({
    0x06, 0, 0, 0, 'b', 'u', 't', 't', 'o', 'n',        // type "button"
    0x02, 0, 0, 0, 'o', 'k',                            // name "ok"
    0x07, 0, 0, 0, 'b', 't', 'n', '.', 'p', 'n', 'g',   // image file "btn.png"
    0x00, 0, 0, 0,                                      // click sound: length 0
    0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0,  // normal (0, 0, 64, 32)
    0x00, 0, 0, 0, 0x20, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0,  // hover (0, 32, 64, 32)
    0x00, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0,  // pressed (0, 64, 64, 32)
    0x00, 0, 0, 0, 0x60, 0, 0, 0, 0x40, 0, 0, 0, 0x20, 0, 0, 0,  // disabled (0, 96, 64, 32)
});

// An accessory "star" on "acc.png", anchor (120, 40), one animation of two parts.
const std::string AccessoryFixture = Bytes({
    0x09, 0, 0, 0, 'a', 'c', 'c', 'e', 's', 's', 'o', 'r', 'y',  // type "accessory"
    0x04, 0, 0, 0, 's', 't', 'a', 'r',                           // name "star"
    0x07, 0, 0, 0, 'a', 'c', 'c', '.', 'p', 'n', 'g',            // image file
    0x78, 0, 0, 0,                                               // anchorX 120
    0x28, 0, 0, 0,                                               // anchorY 40
    0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0,  // rect (0, 0, 16, 16)
    0x01, 0, 0, 0,                                               // animation count 1
    0x04, 0, 0, 0, 't', 'w', 'i', 'n',                           //   name "twin"
    0x02, 0, 0, 0, 0x03, 0, 0, 0,                                //   position (2, 3)
    0x02, 0, 0, 0,                                               //   part count 2
    0x00, 0, 0, 0, 0x05, 0, 0, 0,                                //     reserved, duration 5
    0x10, 0, 0, 0, 0x00, 0, 0, 0, 0x08, 0, 0, 0, 0x08, 0, 0, 0,  //     source (16, 0, 8, 8)
    0x00, 0, 0, 0, 0x00, 0, 0, 0,                                //     reserved, duration 0
    0x18, 0, 0, 0, 0x00, 0, 0, 0, 0x08, 0, 0, 0, 0x08, 0, 0, 0,  //     source (24, 0, 8, 8)
});

// A vertical scrollbar "bar", range 0..300.
const std::string ScrollbarFixture = Bytes({
    0x09, 0, 0, 0, 's', 'c', 'r', 'o', 'l', 'l', 'b', 'a', 'r',  // type "scrollbar"
    0x03, 0, 0, 0, 'b', 'a', 'r',                                // name
    0x06, 0, 0, 0, 's', 'b', '.', 'p', 'n', 'g',                 // image file
    0x01, 0, 0, 0,                                               // orientation 1: vertical
    0x00, 0, 0, 0,                                               // minimum 0
    0x2C, 0x01, 0, 0,                                            // maximum 300
    0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x10, 0, 0, 0, 0x40, 0x01, 0, 0,  // track (0, 0, 16, 320)
    0x10, 0, 0, 0, 0x00, 0, 0, 0, 0x10, 0, 0, 0, 0x14, 0, 0, 0,     // thumb (16, 0, 16, 20)
    0x20, 0, 0, 0, 0x00, 0, 0, 0, 0x10, 0, 0, 0, 0x14, 0, 0, 0,     // dragged (32, 0, 16, 20)
});

// A character "hana": body (0, 0, 4, 4), one face of one frame, one eye part of three frames,
// no cheeks, no mouths, no animations.
const std::string CharacterFixture = Bytes({
    0x09, 0, 0, 0, 'c', 'h', 'a', 'r', 'a', 'c', 't', 'e', 'r',  // type "character"
    0x04, 0, 0, 0, 'h', 'a', 'n', 'a',                           // name
    0x06, 0, 0, 0, 'h', 'a', '.', 'p', 'n', 'g',                 // image file
    0x78, 0, 0, 0, 0x28, 0, 0, 0,                                // anchor (120, 40)
    0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x04, 0, 0, 0, 0x04, 0, 0, 0,  // body (0, 0, 4, 4)
    0x01, 0, 0, 0,                                               // faces: 1
    0x00, 0, 0, 0,                                               //   reserved
    0x02, 0, 0, 0, 'f', '1',                                     //   name "f1"
    0x01, 0, 0, 0, 0x01, 0, 0, 0,                                //   at (1, 1)
    0x01, 0, 0, 0,                                               //   1 frame
    0x04, 0, 0, 0, 0x00, 0, 0, 0, 0x02, 0, 0, 0, 0x02, 0, 0, 0,  //   (4, 0, 2, 2)
    0x01, 0, 0, 0,                                               // eyes: 1
    0x00, 0, 0, 0, 0x00, 0, 0, 0,                                //   reserved, name ""
    0x00, 0, 0, 0, 0x00, 0, 0, 0,                                //   at (0, 0)
    0x03, 0, 0, 0,                                               //   3 frames
    0x06, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0,  //   (6, 0, 1, 1)
    0x07, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0,  //   (7, 0, 1, 1)
    0x06, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0,  //   (6, 1, 1, 1)
    0x00, 0, 0, 0,                                               // cheeks: 0
    0x00, 0, 0, 0,                                               // mouths: 0
    0x00, 0, 0, 0,                                               // back animations: 0
    0x00, 0, 0, 0,                                               // front animations: 0
});

// A layout: board "bg" from "win.png" at (10, 20) showing (0, 0, 1024, 200), then a button item
// whose type string has length 0 (the previous type, "board", stays in force).
const std::string LayoutFixture = Bytes({
    0x01, 0, 0, 0,                                               // item count 1
    0x00, 0, 0, 0, 0x0A, 0, 0, 0, 0x14, 0, 0, 0,                 // reserved, x 10, y 20
    0x05, 0, 0, 0, 'b', 'o', 'a', 'r', 'd',                      // type "board"
    0x02, 0, 0, 0, 'b', 'g',                                     // name "bg"
    0x07, 0, 0, 0, 'w', 'i', 'n', '.', 'p', 'n', 'g',            // image file "win.png"
    0x00, 0, 0, 0, 0x00, 0, 0, 0, 0x00, 0x04, 0, 0, 0xC8, 0, 0, 0,  // source (0, 0, 1024, 200)
});

// A frame file: sheet "sheet.png" (with its terminating zero), 512 x 256, cells 128 x 128,
// three frames of 100, 100 and 300 ms.
const std::string FrameFixture = Bytes({
    0x0A, 0, 0, 0, 's', 'h', 'e', 'e', 't', '.', 'p', 'n', 'g', 0x00,  // name, 10 bytes
    0x00, 0x02, 0, 0,                                            // sheet width 512
    0x00, 0x01, 0, 0,                                            // sheet height 256
    0x80, 0, 0, 0, 0x80, 0, 0, 0,                                // cell 128 x 128
    0x03, 0, 0, 0,                                               // 3 frames
    0x64, 0, 0, 0, 0x00, 0, 0, 0,                                // 100 ms, second value 0
    0x64, 0, 0, 0, 0x00, 0, 0, 0,                                // 100 ms
    0x2C, 0x01, 0, 0, 0x07, 0, 0, 0,                             // 300 ms, second value 7
});

class ObjectFiles : public ObjectsFixture {
protected:
    template <class T>
    std::unique_ptr<T> Load(const std::string& bytes)
    {
        std::unique_ptr<Objects::Object> object(LoadBytes(bytes));
        auto* typed = dynamic_cast<T*>(object.get());
        if (typed != nullptr) object.release();
        return std::unique_ptr<T>(typed);
    }
};

TEST_F(ObjectFiles, HandWrittenButtonScrollbarAndAccessoryFixtures)
{
    auto button = Load<Controls::Button>(ButtonFixture);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name, "ok");
    EXPECT_EQ(button->imageFile, "btn.png");
    EXPECT_EQ(button->clickSound, "");
    EXPECT_EQ(button->hoverRect, Objects::Board(0, 32, 64, 32));
    EXPECT_EQ(button->disabledRect, Objects::Board(0, 96, 64, 32));
    EXPECT_EQ(button->clickEffect, "");  // the optional strings may be missing
    EXPECT_EQ(button->GetWidth(), 64);

    auto bar = Load<Controls::Scrollbar>(ScrollbarFixture);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation, 1);
    EXPECT_EQ(bar->maximum, 300);
    EXPECT_EQ(bar->trackRect, Objects::Board(0, 0, 16, 320));
    EXPECT_EQ(bar->thumbDraggedRect, Objects::Board(32, 0, 16, 20));

    auto accessory = Load<Controls::Accessory>(AccessoryFixture);
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->name, "star");
    EXPECT_EQ(accessory->offsetX, -120.0f);  // the anchor's x is negated, its y is not
    EXPECT_EQ(accessory->offsetY, 40.0f);
    ASSERT_EQ(accessory->animations.size(), 1u);
    const auto& animation = *accessory->animations[0];
    EXPECT_EQ(animation.name, "twin");
    EXPECT_EQ(animation.x, 2.0f);
    EXPECT_EQ(animation.y, 3.0f);
    ASSERT_EQ(animation.parts.size(), 2u);
    EXPECT_EQ(animation.parts[0]->duration, 5);
    EXPECT_EQ(animation.parts[1]->source, Objects::Board(24, 0, 8, 8));
    EXPECT_EQ(animation.visible, 0);  // hidden until a script starts it
}

TEST_F(ObjectFiles, HandWrittenCharacterFixture)
{
    auto character = Load<Objects::Character>(CharacterFixture);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->name, "hana");
    EXPECT_EQ(character->imageFile, "ha.png");
    EXPECT_EQ(character->offsetX, -120.0f);
    EXPECT_EQ(character->body, Objects::Board(0, 0, 4, 4));
    ASSERT_EQ(character->faces.parts.size(), 1u);
    EXPECT_EQ(character->faces.parts[0]->name, "f1");
    EXPECT_EQ(character->faces.parts[0]->x, 1);
    ASSERT_EQ(character->eyes.parts.size(), 1u);
    EXPECT_EQ(character->eyes.parts[0]->frames.size(), 3u);
    EXPECT_EQ(*character->eyes.parts[0]->frames[2], Objects::Board(6, 1, 1, 1));
    EXPECT_TRUE(character->cheeks.parts.empty());
    EXPECT_TRUE(character->backAnimations.empty());
}

TEST_F(ObjectFiles, TypeMustMatchExactly)
{
    for (const std::string type : {"Character", "button ", "", "board"}) {
        SF::ByteWriter w;
        w.String(type).Raw(ButtonFixture.substr(10));
        EXPECT_EQ(LoadBytes(w.bytes), nullptr) << type;
    }
}

// Every prefix of every fixture fails cleanly, except the button cut right after its boards.
TEST_F(ObjectFiles, EveryTruncationFailsWithoutCrashing)
{
    for (const std::string* fixture : {&ButtonFixture, &AccessoryFixture, &ScrollbarFixture, &CharacterFixture}) {
        for (std::size_t n = 0; n < fixture->size(); ++n) {
            std::unique_ptr<Objects::Object> object(LoadBytes(fixture->substr(0, n)));
            EXPECT_EQ(object, nullptr) << "prefix " << n;
        }
    }
}

TEST_F(ObjectFiles, LengthsPastTheEndFailBeforeAllocating)
{
    // A name claiming 2 GB, and an animation part count far beyond the file.
    std::string hugeName = ButtonFixture;
    hugeName.replace(10, 4, Bytes({0xF0, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(LoadBytes(hugeName), nullptr);

    std::string manyParts = AccessoryFixture;
    const std::size_t partCount = manyParts.size() - 2 * 24 - 4;
    manyParts.replace(partCount, 4, Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(LoadBytes(manyParts), nullptr);

    Objects::FrameFileData frames;
    std::string hugeFrames = FrameFixture;
    hugeFrames.replace(30, 4, Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_FALSE(Objects::ParseFrameFile(hugeFrames, frames));
    std::string negativeName = FrameFixture;
    negativeName.replace(0, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(Objects::ParseFrameFile(negativeName, frames));
}

TEST_F(ObjectFiles, OversizedCharacterBodiesFailTheLoadWithALogLine)
{
    SF::Character c;
    c.name = "giant";
    c.imageFile = "g.png";
    for (const auto& [w, h, loads] : {std::tuple{16384, 16384, false}, std::tuple{8193, 1, false},
                                      std::tuple{1, 8193, false}, std::tuple{-1056964308, 16, false},
                                      std::tuple{16, -1, false}, std::tuple{8192, 2, true}}) {
        c.body = {0, 0, w, h};
        std::unique_ptr<Objects::Object> object(LoadBytes(SF::ObjectFile(c)));
        EXPECT_EQ(object != nullptr, loads) << w << "x" << h;
        const std::string line =
            "CharacterLoader: body size " + std::to_string(w) + "x" + std::to_string(h) + " out of range.(giant)\n";
        EXPECT_EQ(Logged(line), !loads) << w << "x" << h;
    }
}

// The sizes that hit tests and thumbs add to positions: outside 0 to the largest texture side the
// object is refused with a line naming it (a scroll bar's thumb of 2147483647 pixels once
// overflowed on a click). The dragged thumb's size is never used and is not looked at.
TEST_F(ObjectFiles, OutOfRangeSizesFailTheLoadWithALogLine)
{
    constexpr int Huge = std::numeric_limits<int>::max();
    struct Case {
        std::string file;
        std::string line;  // empty: the object loads
    };
    const SF::Rect fine{0, 0, 16, 20};
    const Case cases[] = {
        {SF::ObjectFile(SF::Scrollbar{"bar", "b.png", 1, 0, 300, fine, {0, 0, Huge, 20}, fine}),
         "ScrollbarLoader: thumb size 2147483647x20 out of range.(bar)\n"},
        {SF::ObjectFile(SF::Scrollbar{"bar", "b.png", 1, 0, 300, {0, 0, 16, -1}, fine, fine}),
         "ScrollbarLoader: track size 16x-1 out of range.(bar)\n"},
        {SF::ObjectFile(SF::Scrollbar{"bar", "b.png", 1, 0, 300, fine, fine, {0, 0, Huge, -5}}), ""},
        {SF::ObjectFile(SF::Accessory{"petal", "p.png", 0, 0, {0, 0, 8193, 8}, {}}),
         "AccessoryLoader: picture size 8193x8 out of range.(petal)\n"},
        {SF::ObjectFile(SF::Accessory{"petal", "p.png", 0, 0, {0, 0, 8192, 0}, {}}), ""},
        {SF::ObjectFile(SF::Button{"ok", "b.png", "", {0, 0, -64, 32}, fine, fine, fine}),
         "ButtonLoader: picture size -64x32 out of range.(ok)\n"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Objects::Object> object(LoadBytes(c.file));
        EXPECT_EQ(object != nullptr, c.line.empty()) << c.line;
        if (!c.line.empty()) { EXPECT_TRUE(Logged(c.line)) << c.line; }
    }
}

TEST_F(ObjectFiles, FrameCellsFromHostileSizesNeverTrap)
{
    struct Case {
        const char* what;
        int sheetWidth, cellWidth, cellHeight, frame;
        bool cell;
        int x, y;
    };
    const Case cases[] = {
        {"plain", 512, 128, 64, 5, true, 128, 64},
        {"smallest sheet by minus one", std::numeric_limits<int>::min(), -1, 16, 1, true, -1, 0},
        {"y past the top of the int range", 1, 1, std::numeric_limits<int>::max(), 3, false, 0, 0},
        {"y past the bottom of the int range", 1, 1, std::numeric_limits<int>::min(), 2, false, 0, 0},
        {"y at the bottom of the int range", 1, 1, std::numeric_limits<int>::min(), 1, true, 0,
         std::numeric_limits<int>::min()},
        {"no columns", 100, 128, 128, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        Objects::StopMotionAnimation animation;
        animation.sheetWidth = c.sheetWidth;
        animation.cellWidth = c.cellWidth;
        animation.cellHeight = c.cellHeight;
        animation.frameCount = c.frame + 1;
        int x = 0, y = 0;
        EXPECT_EQ(animation.CellPosition(c.frame, x, y), c.cell) << c.what;
        if (c.cell) { EXPECT_EQ(std::pair(x, y), std::pair(c.x, c.y)) << c.what; }
    }
    // Drawn from a file: the sheet and cell sizes of a damaged file leave the board where it was.
    SF::FrameFile hostile{"sheet.png", std::numeric_limits<int>::min(), 4, -1, 8, {10, 10}};
    WriteResource("Texture/Animation/hostile.frm", SF::FrameFileBytes(hostile));
    WriteSolidPng("Texture/Animation/sheet.png", 16, 16, 0xFFFFFFFFu);
    Objects::StopMotionAnimation drawn;
    ASSERT_TRUE(drawn.Load("hostile"));
    drawn.currentFrame = 1;
    drawn.Draw();
}

TEST_F(ObjectFiles, ButtonTrailingStringsAreOptional)
{
    SF::Button b{"b", "b.png", "click", {0, 0, 10, 10}, {0, 10, 10, 10}, {0, 20, 10, 10}, {0, 30, 10, 10}};
    b.withEffect = true;
    b.clickEffect = "拡大";
    b.clickEffectOption = "x";
    const std::string full = SF::ObjectFile(b);
    auto withBoth = Load<Controls::Button>(full);
    ASSERT_NE(withBoth, nullptr);
    EXPECT_EQ(withBoth->clickEffect, "拡大");
    EXPECT_EQ(withBoth->clickEffectOption, "x");
    // Cut after the effect: the option keeps its default.
    auto effectOnly = Load<Controls::Button>(full.substr(0, full.size() - 5));
    ASSERT_NE(effectOnly, nullptr);
    EXPECT_EQ(effectOnly->clickEffect, "拡大");
    EXPECT_EQ(effectOnly->clickEffectOption, "");
}

TEST_F(ObjectFiles, WriterAndReaderRoundTripEveryKind)
{
    SF::Animation wave{"wave", 5, 6, {{2, {0, 0, 8, 8}}, {0, {8, 0, 8, 8}}, {5, {16, 0, 8, 8}}}};
    SF::Animation empty{"none", 0, 0, {}};
    SF::Character c;
    c.name = "少女A";
    c.imageFile = "girl.png";
    c.anchorX = 7;
    c.anchorY = -3;
    c.body = {0, 0, 100, 200};
    c.faces = {{"表情１", 10, 20, {{100, 0, 30, 30}}}, {"表情２", 10, 20, {{130, 0, 30, 30}}}};
    c.eyes = {{"目", 12, 25, {{100, 30, 20, 8}, {120, 30, 20, 8}, {140, 30, 20, 8}}}};
    c.cheeks = {{"照れ", 8, 40, {{100, 40, 30, 10}}}};
    c.mouths = {{"口", 20, 50, {{100, 50, 10, 5}, {110, 50, 10, 5}, {120, 50, 10, 5}}}};
    c.backAnimations = {wave};
    c.frontAnimations = {empty, wave};
    auto character = Load<Objects::Character>(SF::ObjectFile(c));
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->name, "少女A");
    EXPECT_EQ(character->offsetX, -7.0f);
    EXPECT_EQ(character->offsetY, -3.0f);
    EXPECT_EQ(character->body, Objects::Board(0, 0, 100, 200));
    ASSERT_EQ(character->faces.parts.size(), 2u);
    EXPECT_EQ(character->faces.parts[1]->name, "表情２");
    EXPECT_EQ(*character->faces.parts[1]->frames[0], Objects::Board(130, 0, 30, 30));
    EXPECT_EQ(character->eyes.parts[0]->frames.size(), 3u);
    EXPECT_EQ(character->cheeks.parts[0]->y, 40);
    EXPECT_EQ(character->mouths.parts[0]->frames.size(), 3u);
    ASSERT_EQ(character->backAnimations.size(), 1u);
    ASSERT_EQ(character->frontAnimations.size(), 2u);
    EXPECT_TRUE(character->frontAnimations[0]->parts.empty());  // a part count of 0 loads
    EXPECT_EQ(character->frontAnimations[1]->parts[2]->duration, 5);
    // The first animation of each list is shown, stopped; the others hidden.
    EXPECT_EQ(character->frontAnimations[0]->visible, 1);
    EXPECT_EQ(character->frontAnimations[1]->visible, 0);

    SF::Accessory a{"petal", "petal.png", 1, 2, {0, 0, 32, 32}, {wave}};
    auto accessory = Load<Controls::Accessory>(SF::ObjectFile(a));
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->rect, Objects::Board(0, 0, 32, 32));
    ASSERT_NE(accessory->FindAnimation("wave"), nullptr);
    EXPECT_EQ(accessory->GetAnimation(1), nullptr);

    SF::Scrollbar s{"sb", "sb.png", 0, -5, 50, {0, 0, 100, 10}, {0, 10, 10, 10}, {10, 10, 10, 10}};
    auto bar = Load<Controls::Scrollbar>(SF::ObjectFile(s));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation, 0);
    EXPECT_EQ(bar->minimum, -5);
    EXPECT_EQ(bar->thumbRect, Objects::Board(0, 10, 10, 10));
}

TEST_F(ObjectFiles, PartListEndingBeforeAnEntryKeepsItsEntries)
{
    // A part list claiming three faces whose file ends before the second entry: the list keeps
    // one, but the lists that follow cannot be read, so the character fails as a whole.
    SF::ByteWriter w;
    w.String("character").String("c").String("c.png").Int(0).Int(0).Board({0, 0, 2, 2});
    w.Int(3).Int(0).String("f").Int(0).Int(0).Int(0);
    EXPECT_EQ(LoadBytes(w.bytes), nullptr);
}

TEST_F(ObjectFiles, LayoutFixtureAndItemRules)
{
    WriteSolidPng("Texture/UI/win.png", 1024, 200, 0xFF336699u);
    WriteResource("Layout/one.qvlay", LayoutFixture);
    Objects::LayoutObject layout;
    layout.Load("one");
    ASSERT_EQ(layout.children.size(), 1u);
    auto* board = dynamic_cast<Objects::BoardObject*>(layout.children[0].get());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->name, "bg");
    EXPECT_EQ(board->imageFile, "UI\\win.png");
    EXPECT_EQ(board->x, 10.0f);
    EXPECT_EQ(board->y, 20.0f);
    EXPECT_EQ(board->source, Objects::Board(0, 0, 1024, 200));
    EXPECT_NE(board->board, nullptr);  // initialised after a good read

    SF::Button b{"file", "b.png", "", {0, 0, 8, 8}, {0, 8, 8, 8}, {0, 16, 8, 8}, {0, 24, 8, 8}};
    WriteResource("Object/UI/btn.qvobj", SF::ObjectFile(b));
    SF::Scrollbar s{"bar", "s.png", 1, 0, 10, {0, 0, 4, 40}, {4, 0, 4, 4}, {8, 0, 4, 4}};
    WriteResource("Object/UI/bar.qvobj", SF::ObjectFile(s));
    SF::Accessory a{"acc", "a.png", 0, 0, {0, 0, 4, 4}, {}};
    WriteResource("Object/Accessory/acc.qvobj", SF::ObjectFile(a));

    struct Case {
        const char* what;
        std::vector<SF::LayoutItem> items;
        std::vector<std::string> names;  // children kept
        bool ok;
        std::vector<std::string> missing = {};  // object files logged as not loaded
    };
    const std::vector<Case> cases = {
        {"count 0", {}, {}, true},
        {"renamed button", {SF::FileItem(0, 0, "button", "btn.qvobj#start")}, {"start"}, true},
        {"leading hashes dropped", {SF::FileItem(0, 0, "button", "btn.qvobj##go")}, {"go"}, true},
        {"name from the file", {SF::FileItem(0, 0, "button", "btn.qvobj")}, {"file"}, true},
        {"empty file name", {SF::FileItem(0, 0, "button", "#start")}, {}, false},
        {"sticky type", {SF::FileItem(0, 0, "button", "btn.qvobj#a"), SF::FileItem(0, 0, "", "btn.qvobj#b")},
         {"a", "b"}, true},
        {"empty first type", {SF::FileItem(0, 0, "", "btn.qvobj#a")}, {}, false},
        {"all kinds",
         {SF::FileItem(1, 2, "accessory", "acc.qvobj"), SF::FileItem(0, 0, "scrollbar", "bar.qvobj"),
          SF::BoardItem(0, 0, "pic", "win.png", {0, 0, 8, 8})},
         {"acc", "bar", "pic"}, true},
        {"unknown third type",
         {SF::FileItem(0, 0, "button", "btn.qvobj#a"), SF::FileItem(0, 0, "button", "btn.qvobj#b"),
          SF::FileItem(0, 0, "picture", "x")},
         {"a", "b"}, false},
        {"missing object file", {SF::FileItem(0, 0, "scrollbar", "none.qvobj")}, {}, true, {"Object/UI/none.qvobj"}},
        {"missing object among good ones",
         {SF::FileItem(0, 0, "button", "btn.qvobj#a"), SF::FileItem(0, 0, "button", "gone.qvobj#start"),
          SF::FileItem(0, 0, "accessory", "gone.qvobj"), SF::FileItem(0, 0, "button", "btn.qvobj#b")},
         {"a", "b"}, true, {"Object/UI/gone.qvobj", "Object/Accessory/gone.qvobj"}},
    };
    for (const Case& c : cases) {
        WriteResource("Layout/case.qvlay", SF::LayoutFile(c.items));
        Objects::LayoutObject l;
        l.Load("case");
        std::vector<std::string> names;
        for (const auto& child : l.children) names.push_back(child->name);
        EXPECT_EQ(names, c.names) << c.what;
        const std::string line =
            "layout object initialize error(" + Platform::Fs::ToPosixPath(EnginePath("Layout/case.qvlay")) + ")";
        EXPECT_EQ(Logged(line), !c.ok) << c.what;
        for (const std::string& file : c.missing)
            EXPECT_TRUE(Logged(line + ": object file not loaded(" + Platform::Fs::ToPosixPath(EnginePath(file)) + ")")) << c.what << " " << file;
        if (!c.ok && !l.children.empty()) {
            // Kept children are not initialised after a failed read.
            EXPECT_EQ(dynamic_cast<Controls::Button*>(l.children[0].get())->board, nullptr) << c.what;
        }
        debug = std::make_unique<Debug::DebugManager>();
    }

    for (std::size_t n = 0; n < LayoutFixture.size(); ++n) {
        WriteResource("Layout/cut.qvlay", LayoutFixture.substr(0, n));
        Objects::ChildList children;
        Objects::LayoutLoader loader;
        EXPECT_FALSE(loader.Load(EnginePath("Layout/cut.qvlay"), children)) << n;
    }
}

TEST_F(ObjectFiles, FrameFileFixtureAndLoad)
{
    Objects::FrameFileData data;
    ASSERT_TRUE(Objects::ParseFrameFile(FrameFixture, data));
    EXPECT_EQ(data.imageFile, "sheet.png");
    EXPECT_EQ(data.sheetWidth, 512);
    EXPECT_EQ(data.cellHeight, 128);
    EXPECT_EQ(data.displayTimes, (std::vector<std::uint32_t>{100, 100, 300}));
    EXPECT_EQ(data.secondValues, (std::vector<int>{0, 0, 7}));
    for (std::size_t n = 0; n < FrameFixture.size(); ++n) {
        EXPECT_FALSE(Objects::ParseFrameFile(FrameFixture.substr(0, n), data)) << n;
    }

    WriteResource("Texture/Animation/spin.frm", FrameFixture);
    WriteSolidPng("Texture/Animation/sheet.png", 512, 256, 0xFFFFFFFFu);
    Objects::StopMotionAnimation spin;
    EXPECT_TRUE(spin.Load("spin"));
    EXPECT_NE(spin.board, nullptr);
    EXPECT_EQ(spin.frameCount, 3);

    // A missing file is a plain failure; so is an empty name and a zero cell size.
    Objects::StopMotionAnimation missing;
    EXPECT_FALSE(missing.Load("absent"));
    EXPECT_FALSE(missing.Load(""));
    SF::FrameFile zeroCell{"sheet.png", 512, 256, 0, 128, {100}};
    WriteResource("Texture/Animation/zero.frm", SF::FrameFileBytes(zeroCell));
    EXPECT_FALSE(missing.Load("zero"));

    // A name of length 0 leaves only the folder: no board, yet the load succeeds.
    SF::FrameFile noName{"", 512, 256, 128, 128, {}};
    WriteResource("Texture/Animation/noname.frm", SF::FrameFileBytes(noName));
    Objects::StopMotionAnimation unnamed;
    EXPECT_TRUE(unnamed.Load("noname"));
    EXPECT_EQ(unnamed.board, nullptr);
}

}  // namespace
