/*
 * Fills the lamp and star effects from two fixed tables keyed by the background file name.
 * Initialize looks up the row matching the argument and creates one coloured, placed board per
 * slot; an empty or unknown argument creates nothing. Update then changes each board's alpha frame
 * by frame: lamps bounce between the limits of their speed class, while stars wait out a random
 * delay and then pulse between 150 and 250. The boards are kept in the records of the shared list
 * base.
 */
#include "effects/LampEffects.h"

#include <algorithm>

#include "drawing/TextureBoard.h"
#include "effects/EffectSupport.h"

namespace Effects {

namespace {

constexpr std::uint32_t Orange = 0xCCEB4D00u;
constexpr std::uint32_t DimOrange = 0x99EB4D00u;
constexpr std::uint32_t Green = 0xCC68EDBDu;
constexpr std::uint32_t Cyan = 0xCC0AE5FFu;
constexpr std::uint32_t Amber = 0xCCFF8C4Du;
constexpr std::uint32_t StarWhite = 0x88FFFFFFu;

// Builds a table slot at scale 1.0; colour defaults to Orange and flicker to 1, so a lamp flickers
// unless its slot passes 0.
LampSlot L(int x, int y, int speed, std::uint32_t color = Orange, int flicker = 1)
{
    return LampSlot{x, y, color, flicker, 1.0f, speed};
}

}  // namespace

const std::vector<LampRow>& BgLampTable()
{
    // Each row lists its fire01.png lamps first and its fire02.png lamps second; the third number
    // of a slot picks an entry of BgLampEffect::Speeds.
    static const std::vector<LampRow> table = {
        // The sample's room: four dining-room lamps and one of every other kind, one steady.
        {"room.png",
         {L(230, 0, 1), L(276, 12, 1), L(445, 9, 1), L(500, 7, 1)},
         {L(700, 200, 0, Green), L(760, 210, 2, Cyan), L(820, 220, 0, Amber, 0)}},
        {"hall_night.png",
         {L(60, 86, 0), L(230, 92, 0), L(400, 98, 0), L(570, 105, 0), L(740, 98, 0), L(910, 90, 0)},
         {L(40, 385, 0), L(210, 400, 0), L(380, 415, 0), L(550, 436, 0), L(720, 420, 0), L(890, 400, 0)}},
        {"dining_evening.png", {L(230, 0, 1), L(276, 12, 1), L(445, 9, 1), L(500, 7, 1)}, {}},
        {"corridor_night.png", {L(120, 60, 0), L(480, 60, 0)}, {L(300, 380, 2, DimOrange)}},
        {"corridor_evening.png", {L(120, 60, 1), L(480, 60, 1)}, {}},
        {"stairs_night.png", {L(200, 40, 0), L(620, 120, 0)}, {L(410, 300, 2)}},
        {"library_night.png", {L(150, 90, 1), L(350, 90, 1)}, {L(520, 420, 0, Amber)}},
        {"kitchen_night.png", {L(480, 20, 2)}, {L(300, 350, 0), L(620, 350, 0)}},
        {"lab_night.png", {}, {L(100, 300, 2, Green), L(500, 300, 2, Cyan)}},
        {"lab_day.png", {}, {L(100, 300, 1, Green), L(700, 320, 1, Cyan)}},
        {"shrine_night.png", {L(260, 180, 0), L(740, 180, 0)}, {}},
        {"shrine_evening.png", {L(260, 180, 1), L(740, 180, 1)}, {}},
        {"street_night.png", {L(80, 40, 0), L(640, 40, 0)}, {L(500, 440, 0, Amber)}},
        {"street_evening.png", {L(80, 40, 1), L(640, 40, 1)}, {}},
        {"tavern_night.png", {L(180, 70, 0), L(660, 70, 0)}, {L(300, 390, 0)}},
        {"tent_night.png", {L(480, 100, 2)}, {L(430, 380, 0, Amber)}},
        {"camp_night.png", {}, {L(400, 360, 2), L(470, 380, 2), L(540, 360, 2)}},
        {"gate_night.png", {L(140, 150, 0), L(820, 150, 0)}, {}},
        {"bedroom_night.png", {L(820, 210, 1, Orange, 0)}, {L(160, 400, 1, DimOrange)}},
        {"cellar.png", {L(300, 50, 0)}, {L(500, 420, 2, Cyan)}},
        {"throne_night.png", {L(100, 100, 0), L(900, 100, 0)}, {L(480, 440, 1)}},
        {"bath_night.png", {L(512, 30, 1)}, {L(200, 400, 1, Cyan)}},
        {"port_night.png", {L(60, 200, 0)}, {L(860, 430, 2)}},
    };
    return table;
}

const std::vector<StarRow>& BgStarTable()
{
    // Rows with placement 0 give one slot per star; rows with placement 1 give two corners of a
    // rectangle, and count says how many stars to scatter inside it.
    static const std::vector<StarRow> table = {
        {"cliff_night_a.png", 18, StarWhite, 0,
         {{40, 110}, {95, 180}, {150, 130}, {210, 250}, {260, 104}, {330, 200}, {380, 290}, {440, 140},
          {500, 230}, {560, 120}, {610, 308}, {660, 170}, {720, 260}, {780, 115}, {830, 210}, {890, 150},
          {940, 280}, {990, 190}}},
        {"cliff_night_b.png", 18, StarWhite, 0,
         {{30, 200}, {80, 120}, {140, 260}, {200, 150}, {250, 300}, {310, 110}, {370, 220}, {430, 170},
          {480, 290}, {540, 104}, {600, 240}, {650, 160}, {710, 300}, {770, 130}, {820, 250}, {880, 180},
          {930, 120}, {985, 270}}},
        {"sky.png", 50, StarWhite, 1, {{0, 0}, {1024, 576}}},
        {"camp_night.png", 22, StarWhite, 1, {{0, 0}, {1022, 200}}},
        {"pass_night.png", 15, StarWhite, 1, {{408, 0}, {1020, 268}}},
    };
    return table;
}

// ---- lamps ----

void BgLampEffect::Initialize()
{
    if (argument.empty()) return;
    const auto& table = BgLampTable();
    // The first row whose key equals the argument wins.
    const auto row = std::find_if(table.begin(), table.end(), [&](const LampRow& r) { return r.key == argument; });
    if (row == table.end()) return;
    const auto add = [&](const LampSlot& slot, const char* picture) {
        Lamp lamp;
        lamp.board = BoardFromImage(std::string("Effect/背景ランプ/") + picture);
        SetBoardColor(lamp.board, slot.color);
        if (lamp.board != nullptr) {
            lamp.board->x = slot.x;
            lamp.board->y = slot.y;
            lamp.board->scale = slot.scale;
            lamp.board->blendMode = 1;
        }
        // Clamping here keeps an out-of-range class from indexing past Speeds.
        lamp.speedClass = std::clamp(slot.speedClass, 0, 2);
        // A slot with flicker 0 starts Steady, and Step then leaves its alpha untouched for good.
        lamp.state = slot.flicker != 0 ? Dimming : Steady;
        records.push_back(lamp);
    };
    for (const LampSlot& slot : row->first) add(slot, "fire01.png");
    for (const LampSlot& slot : row->second) add(slot, "fire02.png");
}

void BgLampEffect::Step(int speedClass, int& alpha, int& state)
{
    if (state == Steady) return;
    // For class 2 (step 8, low 100, high 150): dimming from 104 gives 96, below 100, so the state
    // turns Brightening; rising from 96 it reaches 152 after seven steps and turns Dimming again.
    const Speed& speed = Speeds[std::clamp(speedClass, 0, 2)];
    // The clamp to 0..255 lets class 0, whose high limit is 255, reach exactly 255 and turn back.
    alpha = std::clamp(state == Dimming ? alpha - speed.step : alpha + speed.step, 0, 255);
    if (alpha < speed.low) state = Brightening;
    else if (alpha >= speed.high) state = Dimming;
}

void BgLampEffect::Update()
{
    for (Lamp& lamp : records) {
        // A lamp whose image gave no board keeps its record but is never stepped.
        if (lamp.board == nullptr) continue;
        int alpha = BoardAlpha(lamp.board);
        Step(lamp.speedClass, alpha, lamp.state);
        SetBoardAlpha(lamp.board, alpha);
    }
}

// ---- stars ----

void BgStarEffect::Initialize()
{
    if (argument.empty()) return;
    const auto& table = BgStarTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const StarRow& r) { return r.key == argument; });
    if (row == table.end()) return;
    // Fixed placement has one slot per star; a row cannot name more stars than it has slots.
    const int count = row->placement == 1 ? row->count : std::min<int>(row->count, static_cast<int>(row->slots.size()));
    // A random row needs both corners; without them no stars are made.
    if (row->placement == 1 && row->slots.size() < 2) return;
    for (int j = 0; j < count; ++j) {
        Star star;
        int x = 0;
        int y = 0;
        if (row->placement == 1) {
            const StarSlot& a = row->slots[0];
            const StarSlot& b = row->slots[1];
            // The first slot is the base corner and the second the far one; each star's offsets
            // are drawn with Random over the height and width between them.
            y = a.y + Random(b.y - a.y);
            x = a.x + Random(b.x - a.x);
        } else {
            x = row->slots[j].x;
            y = row->slots[j].y;
        }
        star.board = BoardFromImage("Effect/背景星/star01.png");
        SetBoardColor(star.board, row->color);
        // Each star gets its own scale, starting alpha and delay, so the stars do not pulse in
        // step.
        const float scale = static_cast<float>(Random(3)) / 10.0f + 0.2f;
        const int alpha = 255 - Random(50);
        star.delay = Random(30) + 60;
        star.state = Dimming;
        if (star.board != nullptr) {
            star.board->x = x;
            star.board->y = y;
            star.board->scale = scale;
            star.board->blendMode = 1;
        }
        SetBoardAlpha(star.board, alpha);
        records.push_back(star);
    }
}

void BgStarEffect::Update()
{
    for (Star& star : records) {
        if (star.delay > 0) {
            --star.delay;
            continue;
        }
        if (star.board == nullptr) continue;
        // After the delay the alpha moves by 8 a frame, held within 150..250; a star starting
        // above 250 first drops into range, e.g. 255 dimming gives 247.
        const int alpha = std::clamp(BoardAlpha(star.board) + (star.state == Dimming ? -8 : 8), 150, 250);
        SetBoardAlpha(star.board, alpha);
        // The state flips only at the limits, so a star bounces between 150 and 250 for as long as
        // the effect lives.
        if (alpha <= 150) star.state = Brightening;
        else if (alpha >= 250) star.state = Dimming;
    }
}

}  // namespace Effects
