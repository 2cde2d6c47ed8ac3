// The name-entry field: characters and input-method messages through the frame's listeners,
// the five-character limit, markup characters, backspace over Japanese text, the composition
// picture, the caret, and what an inactive or broken field does. The last test feeds real SDL
// keyboard and text-input events through the window layer.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/ObjectsFixture.h"
#include "controls/TextEdit.h"
#include "drawing/Texture.h"
#include "drawing/TextureBoard.h"
#include "objects/TextRules.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "platform/input/InputSystem.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageFrame.h"
#include "platform/window/SDLWindow.h"

namespace {

using Platform::WindowMessage;

constexpr std::uint32_t KeyScan = 0x1E;  // any real key has a scan code

class TextEditTest : public ObjectsTesting::ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        Platform::SetClockForTesting([this] { return now; });
        settings->system.defaultFont.Name = "ＭＳ ゴシック";
        // The frame picture is cut at (588, 316) from the shared name-entry sheet.
        WriteSolidPng("Texture/UI/nameentry_00.png", 740, 344, 0xFF204060);
        frame = std::make_unique<Platform::MessageFrame>();
    }

    void TearDown() override
    {
        frame.reset();
        Platform::SetClockForTesting(nullptr);
        ObjectsFixture::TearDown();
    }

    std::unique_ptr<Controls::TextEdit> MakeField()
    {
        auto field = std::make_unique<Controls::TextEdit>();
        field->x = 100.0f;
        field->y = 200.0f;
        field->Initialize();
        return field;
    }

    void Send(WindowMessage m) { frame->NotifyListeners(m); }
    void Char(std::uint32_t c, std::uint32_t scan = KeyScan)
    {
        WindowMessage m;
        m.message = Platform::WM_CHAR;
        m.wParam = c;
        m.lParam = static_cast<std::intptr_t>(1u | (scan << 16));
        if (c < 0x80) m.text = std::string(1, static_cast<char>(c));
        Send(m);
    }
    void Type(const std::string& ascii)
    {
        for (char c : ascii) Char(static_cast<unsigned char>(c));
    }
    void Compose(const std::string& text, int start = 0, int length = 0)
    {
        WindowMessage m;
        m.message = Platform::WM_IME_COMPOSITION;
        m.lParam = Platform::GCS_COMPSTR;
        m.text = text;
        m.compositionStart = start;
        m.compositionLength = length;
        Send(m);
    }
    // What the window layer sends when a composition ends: the result (none when cancelled), the
    // end, then the confirmed characters again, marked as the input method's (no scan code).
    void EndComposition(const char* result)
    {
        WindowMessage m;
        m.message = Platform::WM_IME_COMPOSITION;
        m.lParam = result ? Platform::GCS_RESULTSTR : Platform::GCS_COMPSTR;
        if (result) m.text = result;
        Send(m);
        WindowMessage end;
        end.message = Platform::WM_IME_ENDCOMPOSITION;
        Send(end);
        if (result) {
            const std::string text = result;
            for (std::size_t at = 0; at < text.size();) {
                std::size_t next = at + 1;
                while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
                WindowMessage c;
                c.message = Platform::WM_CHAR;
                c.wParam = 0x3000;  // the code point does not matter: the scan code is 0
                c.lParam = 1;
                c.text = text.substr(at, next - at);
                Send(c);
                at = next;
            }
        }
    }

    static int WhitePixels(Platform::Graphics::Texture& texture)
    {
        Platform::Graphics::LockedRect rect;
        if (!texture.Lock(&rect)) return -1;
        int count = 0;
        for (int y = 0; y < texture.Height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(rect.bits + y * rect.pitch);
            for (int x = 0; x < texture.Width(); ++x) count += (row[x] >> 24) >= 0x40 && (row[x] & 0xFFFFFF) == 0xFFFFFF;
        }
        texture.Unlock();
        return count;
    }

    // Draws of the frame since `from` that used this texture, as their translation.
    std::vector<std::pair<float, float>> DrawsOf(const Platform::Graphics::TexturePtr& texture, std::size_t from = 0)
    {
        std::vector<std::pair<float, float>> at;
        const auto& draws = Recording().draws;
        for (std::size_t i = from; i < draws.size(); ++i) {
            if (draws[i].texture == texture) at.emplace_back(draws[i].world.m[3][0], draws[i].world.m[3][1]);
        }
        return at;
    }

    std::uint32_t now = 5000;
    std::unique_ptr<Platform::MessageFrame> frame;
};

TEST_F(TextEditTest, TypedKeysTable)
{
    struct Case {
        const char* typed;
        std::vector<std::uint32_t> extra;  // characters sent after the typed ones
        const char* expected;
    };
    const Case cases[] = {
        {"abcdefg", {}, "abcde"},           // five characters at most
        {"a<b", {}, "a・b"},                // markup characters show as a middle dot, one character
        {"x/y>", {}, "x・y・"},
        {"A", {' ', '\r', 0x1B, 0x7F, 0xE9}, "A"},  // space, Enter, Escape, DEL, Latin-1: nothing
        {"abc", {8, 8}, "a"},               // backspace
        {"", {8}, ""},                      // backspace on an empty field
    };
    for (const Case& c : cases) {
        auto field = MakeField();
        Type(c.typed);
        for (std::uint32_t extra : c.extra) Char(extra);
        EXPECT_EQ(field->entryText.text, c.expected) << c.typed;
        EXPECT_EQ(field->entryText.letters.size(), Objects::SplitLetters(field->entryText.text).size()) << c.typed;
    }
}

// Where each letter's glyph shows, relative to the text's origin, from the letters' shared
// picture: its first and last column and its top and bottom row.
struct Ink {
    int first = -1, last = -1, top = -1, bottom = -1;
};
std::vector<Ink> InkOf(const Objects::Text& text)
{
    std::vector<Ink> inks;
    for (const auto& letter : text.letters) {
        if (!letter->board || !letter->board->texture || !letter->board->texture->texture) return {};
        Platform::Graphics::Texture& picture = *letter->board->texture->texture;
        Platform::Graphics::LockedRect rect;
        if (!picture.Lock(&rect)) return {};
        Ink ink;
        for (int y = 0; y < letter->board->vertex->height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(rect.bits + (letter->sourceY + y) * rect.pitch);
            for (int x = 0; x < letter->board->vertex->width; ++x) {
                if ((row[letter->sourceX + x] >> 24) < 0x80) continue;
                ink.first = ink.first < 0 ? x : std::min(ink.first, x);
                ink.last = std::max(ink.last, x);
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
            }
        }
        picture.Unlock();
        inks.push_back({letter->x + ink.first, letter->x + ink.last, letter->y + ink.top, letter->y + ink.bottom});
    }
    return inks;
}

// In the sample's proportional face narrow Latin letters used to step the pen back: "iiiii"
// showed one i, "Mika" "M ka". Every letter typed now shows in order, apart from its neighbours,
// the caret after the last, and the line stands clear of the frame's 2-pixel border.
TEST_F(TextEditTest, LatinLettersOfAProportionalFaceShowInOrderWithTheCaretAfterThem)
{
    settings->system.defaultFont.Name = "メイリオ";
    for (const std::string typed : {"iiiii", "Mika", "WiWiW", "lijIt", "Wi1lm", "gyjpq"}) {
        auto field = MakeField();
        Type(typed);
        field->Update();
        ASSERT_EQ(field->entryText.text, typed);
        const std::vector<Ink> inks = InkOf(field->entryText);
        ASSERT_EQ(inks.size(), typed.size()) << typed;
        for (std::size_t i = 0; i < inks.size(); ++i) {
            EXPECT_GE(inks[i].first, 0) << typed << " letter " << i;
            // Rows in the field: clear of its border (rows 0-1 and 26-27) by two more.
            const int top = static_cast<int>(field->entryText.y - field->y) + inks[i].top;
            const int bottom = static_cast<int>(field->entryText.y - field->y) + inks[i].bottom;
            EXPECT_GE(top, 4) << typed << " letter " << i;
            EXPECT_LE(bottom, 23) << typed << " letter " << i;
            if (i == 0) continue;
            EXPECT_GT(inks[i].first, inks[i - 1].first) << typed << " letter " << i;
            EXPECT_GT(inks[i].last, inks[i - 1].last) << typed << " letter " << i;
            // Apart, but for the tail of a "j", which reaches under the letter before it.
            if (typed[i] != 'j') EXPECT_GT(inks[i].first, inks[i - 1].last) << typed << " letter " << i;
        }
        // The caret is drawn at the field's x + pen + 6, the text at the field's x + 2.
        EXPECT_GT(field->entryText.penX + 6, 2 + inks.back().last) << typed;
    }
}

TEST_F(TextEditTest, BackspaceOverJapaneseRemovesExactlyOneCharacter)
{
    auto field = MakeField();
    Compose("にほんご", 0, 4);
    EndComposition("日本語");
    ASSERT_EQ(field->entryText.text, "日本語");
    ASSERT_EQ(field->entryText.letters.size(), 3u);
    const int penAfterTwo = [&] {
        Objects::Text probe;
        probe.SetText("日本", "ＭＳ ゴシック14", 0xFFFFFFFF, 1, 1, 0xFFFFFFFF, 0x40C8C8C8, 0xC0808080);
        return probe.penX;
    }();

    Char(8);
    EXPECT_EQ(field->entryText.text, "日本");
    EXPECT_EQ(field->entryText.letters.size(), 2u);
    EXPECT_EQ(field->entryText.penX, penAfterTwo) << "the caret goes back by exactly one glyph";
    Type("x");
    EXPECT_EQ(field->entryText.text, "日本x");
    Char(8);
    Char(8);
    Char(8);
    Char(8);
    EXPECT_EQ(field->entryText.text, "");
    EXPECT_TRUE(field->entryText.letters.empty());
}

TEST_F(TextEditTest, CompositionIsShownThenCommittedOnceAndCutToFive)
{
    auto field = MakeField();
    Type("a");
    ASSERT_NE(field->compositionTexture, nullptr);
    EXPECT_EQ(WhitePixels(*field->compositionTexture), 0);

    Compose("かきくけこさ", 0, 6);
    EXPECT_TRUE(field->ime.composing);
    EXPECT_GT(WhitePixels(*field->compositionTexture), 50) << "the composition is drawn into the texture";
    Type("z");  // keys do not reach the field while composing
    EXPECT_EQ(field->entryText.text, "a");

    // While composing the picture is drawn where the next character goes.
    const std::size_t before = Recording().draws.size();
    field->Draw();
    const auto drawn = DrawsOf(field->compositionTexture, before);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].first, 100.0f + static_cast<float>(field->entryText.penX) + 4.0f);

    EndComposition("かきくけこさ");
    EXPECT_FALSE(field->ime.composing);
    EXPECT_EQ(field->entryText.text, "aかきくけ") << "appended once, cut to five characters";
    EXPECT_TRUE(field->ime.lastComposition.empty());
    const std::size_t after = Recording().draws.size();
    field->Draw();
    EXPECT_TRUE(DrawsOf(field->compositionTexture, after).empty()) << "no picture once the composition ended";

    // A sixth character after five changes nothing.
    Type("q");
    EXPECT_EQ(field->entryText.text, "aかきくけ");
}

TEST_F(TextEditTest, CancelledCompositionAddsNothing)
{
    auto field = MakeField();
    Type("ab");
    Compose("あい", 0, 2);
    EndComposition(nullptr);
    EXPECT_EQ(field->entryText.text, "ab");
    EXPECT_FALSE(field->ime.composing);
    Type("c");
    EXPECT_EQ(field->entryText.text, "abc");
}

TEST_F(TextEditTest, InactiveFieldIgnoresMessagesButDrawsItsTextAndAClickReactivates)
{
    auto field = MakeField();
    int clicks = 0;
    struct Counter {
        int* count;
        void On(Controls::Control*) { ++*count; }
    } counter{&clicks};
    Controls::Bind(*field, Controls::EventClick, &counter, &Counter::On);
    Type("ab");
    field->active = 0;
    Type("cd");
    Compose("か");
    EndComposition("か");
    EXPECT_EQ(field->entryText.text, "ab");
    EXPECT_FALSE(field->ime.composing);

    const std::size_t before = Recording().draws.size();
    field->Draw();
    EXPECT_EQ(Recording().draws.size() - before, 2u) << "only the two letters, no frame or caret";

    Input::Point outside{99, 210};
    field->OnLeftButtonDown(outside);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(field->active, 0);
    Input::Point inside{251, 227};  // the last pixel of the 152 x 28 field
    field->OnLeftButtonDown(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field->active, 1);
    Type("c");
    EXPECT_EQ(field->entryText.text, "abc");
}

TEST_F(TextEditTest, CaretBlinksEveryHalfSecondAndFollowsTheText)
{
    auto field = MakeField();
    ASSERT_NE(field->caretBoard, nullptr);
    EXPECT_EQ(field->caretBoard->vertex->alpha, 255);
    now += 500;
    field->Update();
    EXPECT_EQ(field->caretBoard->vertex->alpha, 255) << "exactly 500 ms is not yet past";
    now += 1;
    field->Update();
    EXPECT_EQ(field->caretBoard->vertex->alpha, 0);
    Compose("か");  // the composition picture does not stop the caret
    now += 501;
    field->Update();
    EXPECT_EQ(field->caretBoard->vertex->alpha, 255);

    EXPECT_EQ(field->entryText.x, 102.0f);
    EXPECT_EQ(field->entryText.y, 206.0f) << "the letters in the middle of the frame";
    EndComposition("か");
    const std::size_t before = Recording().draws.size();
    field->Draw();
    // Frame, caret, one letter: the caret sits 6 pixels after the pen.
    const auto& draws = Recording().draws;
    ASSERT_EQ(draws.size() - before, 3u);
    EXPECT_FLOAT_EQ(draws[before + 1].world.m[3][0], 100.0f + static_cast<float>(field->entryText.penX) + 6.0f);
    EXPECT_FLOAT_EQ(draws[before + 1].world.m[3][1], 207.0f) << "the caret in the middle of the frame";
}

TEST_F(TextEditTest, IBeamOnlyOverAnActiveField)
{
    auto owned = std::make_unique<Platform::Input::ScriptedInputSystem>();
    auto* system = owned.get();
    Input::InputManager input(std::move(owned));
    ASSERT_TRUE(input.Initialize());
    Input::MouseDecorater cursor;
    auto field = MakeField();

    system->cursor = {120, 210};
    input.Update();
    field->Update();
    EXPECT_EQ(cursor.kind, Input::IBeam);
    cursor.Update();
    field->active = 0;
    field->Update();
    EXPECT_EQ(cursor.kind, Input::Arrow);
}

TEST_F(TextEditTest, RegistersWithTheFrameAndUnregistersWhenFinalized)
{
    {
        auto field = MakeField();
        for (std::uint32_t m : {Platform::WM_CHAR, Platform::WM_IME_COMPOSITION, Platform::WM_IME_ENDCOMPOSITION}) {
            ASSERT_NE(frame->MessageListeners(m), nullptr);
            EXPECT_EQ(frame->MessageListeners(m)->size(), 1u);
        }
        field->Finalize();
        EXPECT_EQ(frame->MessageListeners(Platform::WM_CHAR), nullptr);
        EXPECT_EQ(field->frameBoard, nullptr);
        field->Initialize();
        EXPECT_NE(frame->MessageListeners(Platform::WM_CHAR), nullptr);
    }
    // Deleting the field finalises it: nothing is left listening and nothing is called.
    EXPECT_EQ(frame->MessageListeners(Platform::WM_CHAR), nullptr);
    EXPECT_EQ(frame->MessageListeners(Platform::WM_IME_ENDCOMPOSITION), nullptr);
    Type("a");
}

TEST_F(TextEditTest, WithoutItsFramePictureTheFieldDoesNothing)
{
    std::filesystem::remove(root / "Resource" / "Texture" / "UI" / "nameentry_00.png");
    auto field = MakeField();
    EXPECT_EQ(field->frameBoard, nullptr);
    EXPECT_EQ(frame->MessageListeners(Platform::WM_CHAR), nullptr);
    Type("a");
    EXPECT_EQ(field->entryText.text, "");
    const std::size_t before = Recording().draws.size();
    field->Update();
    field->Draw();
    EXPECT_EQ(Recording().draws.size(), before);
}

// Real events through the window layer: keys, a composition with a clause being converted, the
// confirmed text, and a backspace key.
TEST_F(TextEditTest, SdlKeyAndTextInputEventsReachTheField)
{
    ASSERT_TRUE(Platform::MainWindow::Create("test", 1024, 576));
    SDL_Window* window = Platform::Internal::MainSDLWindow();
    ASSERT_NE(window, nullptr);
    const auto pump = [this] { Platform::MainWindow::PumpMessages([this](const WindowMessage& m) { Send(m); }); };
    pump();
    auto field = MakeField();
    const auto push = [window](SDL_Event e) {
        e.key.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    const auto key = [&](SDL_Keycode sym, SDL_Scancode scan, const char* text) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.sym = sym;
        down.key.keysym.scancode = scan;
        push(down);
        if (text) {
            SDL_Event input{};
            input.type = SDL_TEXTINPUT;
            std::strncpy(input.text.text, text, sizeof input.text.text - 1);
            push(input);
        }
    };
    key(SDLK_a, SDL_SCANCODE_A, "a");
    key(SDLK_SLASH, SDL_SCANCODE_SLASH, "/");
    pump();
    EXPECT_EQ(field->entryText.text, "a・");

    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strncpy(edit.edit.text, "にほん", sizeof edit.edit.text - 1);
    edit.edit.start = 0;
    edit.edit.length = 3;
    push(edit);
    pump();
    EXPECT_TRUE(field->ime.composing);
    EXPECT_GT(WhitePixels(*field->compositionTexture), 50);

    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    std::strncpy(commit.text.text, "日本", sizeof commit.text.text - 1);
    push(commit);
    pump();
    EXPECT_FALSE(field->ime.composing);
    EXPECT_EQ(field->entryText.text, "a・日本") << "the confirmed characters are added once";

    key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, nullptr);
    pump();
    EXPECT_EQ(field->entryText.text, "a・日");
    field.reset();
    Platform::MainWindow::Destroy();
}

}  // namespace
