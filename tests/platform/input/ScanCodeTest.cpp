/*
 * Checks DikFromSdlScancode, which turns an SDL scancode into the key number the game reads. The
 * first test pins the number for each key the game reacts to and some of their neighbours, and
 * expects 0 for a scancode with no number or one outside SDL's range. The second walks every
 * scancode and requires each nonzero number to belong to one key only, apart from 0x2B.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>

#include "platform/input/InputSystem.h"

using Platform::Input::DikFromSdlScancode;

TEST(ScanCodeTest, KeysTheGameReactsToAndTheirNeighbours)
{
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_SPACE, 0x39},    {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_Q, 0x10},        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},      {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},    {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38},   {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},    {SDL_SCANCODE_HOME, 0xC7},     {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_END, 0xCF},    {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    };
    for (const auto& [sdl, dik] : cases) EXPECT_EQ(DikFromSdlScancode(sdl), dik) << SDL_GetScancodeName(sdl);
    EXPECT_EQ(DikFromSdlScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(DikFromSdlScancode(SDL_SCANCODE_AUDIOPLAY), 0);
    // The argument is a plain int, so values just below and at the end of SDL's range must also
    // give 0.
    EXPECT_EQ(DikFromSdlScancode(-1), 0);
    EXPECT_EQ(DikFromSdlScancode(SDL_NUM_SCANCODES), 0);
}

TEST(ScanCodeTest, NoTwoKeysShareACodeExceptTheTwoBackslashes)
{
    std::map<int, int> seen;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const int dik = DikFromSdlScancode(sc);
        if (dik == 0) continue;
        // The map keeps the first scancode seen for each number, and fresh is false when a later
        // scancode repeats it.
        const auto [it, fresh] = seen.emplace(dik, sc);
        if (!fresh) {
            // The ISO key beside Enter and the ANSI backslash are the same key on a keyboard.
            EXPECT_EQ(dik, 0x2B) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " and "
                                 << SDL_GetScancodeName(static_cast<SDL_Scancode>(it->second));
        }
    }
    // More than a hundred distinct numbers show the table covers the keyboard and is not nearly
    // empty.
    EXPECT_GT(seen.size(), 100u);
}
