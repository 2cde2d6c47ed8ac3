/*
 * Each effect builds its boards in Initialize and moves or fades them once per Update. Rain, sand
 * and dash lines keep their records in the records list of BoardListEffect and loop without end.
 * Smoke turns table rows into records that step through a small state machine, and it ends only
 * when every record is Done. Focus lines keep three boards of their own and show one of them at a
 * time.
 */
#include "effects/AtmosphereEffects.h"

#include <algorithm>
#include <string_view>

#include "drawing/TextureBoard.h"
#include "effects/EffectSupport.h"

namespace Effects {

// ---- rain ----

void RainEffect::Initialize()
{
    // Only an argument equal to this text picks kind 2, the slanting rain; every other text gives
    // kind 1.
    kind = argument == "斜め" ? 2 : 1;
    const char* picture = kind == 2 ? "rain03.png" : "rain02.png";
    dropWidth = kind == 2 ? 64 : 16;
    dropHeight = 128;
    records.reserve(DropCount);
    for (int i = 0; i < DropCount; ++i) {
        RainDrop drop;
        drop.x = Random(1200);
        // Subtracting a random amount as well as half the drop height staggers the starting
        // heights, so the drops enter one after another.
        drop.y = -Random(1152) - dropHeight / 2;
        drop.speedX = kind == 2 ? -12.0f : 0.0f;
        drop.speedY = 35.0f;
        drop.board = BoardFromImage(std::string("Effect/雨/") + picture);
        SetBoardColor(drop.board, 0x88FFFFFFu);
        if (drop.board != nullptr) {
            drop.board->x = drop.x;
            drop.board->y = drop.y;
        }
        SetBoardAlpha(drop.board, 65);
        records.push_back(drop);
    }
}

void RainEffect::Update()
{
    for (RainDrop& drop : records) {
        // Speeds are floats but positions are ints, so the sum is truncated every frame, e.g. x
        // 100 with speedX -12.0 gives 88.
        drop.x = static_cast<int>(static_cast<float>(drop.x) + drop.speedX);
        drop.y = static_cast<int>(static_cast<float>(drop.y) + drop.speedY);
        if (drop.board != nullptr) {
            // The board is offset by half the drop size, so the drop's point sits at the board's
            // centre.
            drop.board->x = drop.x - dropWidth / 2;
            drop.board->y = drop.y - dropHeight / 2;
        }
        // With dropHeight 128, a drop whose centre passes 512 restarts at a new random x with y
        // -64. Its board was already placed at the old spot this frame and only follows on the
        // next Update.
        if (drop.y > 576 - dropHeight / 2) {
            drop.x = Random(1200);
            drop.y = -dropHeight / 2;
        }
    }
}

// ---- smoke ----

namespace {

// One row per smoke record: picture, start position, frames to wait, frames shown, scale, and a
// rotation that only mog_01 boards receive.
struct SmokeRow {
    std::string_view picture;
    int x;
    int y;
    int delay;
    int life;
    float scale;
    float rotation;  // radians
};

// The first eight rows are puffs that start later the higher they stand, row nine is a full-screen
// white flash, and the last two clouds start 1024 apart, the same span that Update wraps cloud x
// by.
constexpr SmokeRow SmokeTable[] = {
    {"mog_01.png", 450, 576, 0, 24, 1.0f, 0.0f},    {"mog_01.png", 450, 576, 1, 21, 2.0f, 30.0f},
    {"mog_01.png", 450, 526, 3, 18, 3.0f, 60.0f},   {"mog_01.png", 450, 476, 5, 14, 4.0f, 90.0f},
    {"mog_01.png", 430, 426, 8, 10, 5.0f, 120.0f},  {"mog_01.png", 450, 376, 10, 8, 6.0f, 150.0f},
    {"mog_01.png", 420, 326, 12, 4, 7.0f, 180.0f},  {"mog_01.png", 450, 276, 14, 5, 8.0f, 210.0f},
    {"white", 0, 0, 11, 60, 1.0f, 0.0f},            {"mog_02.png", 256, 0, 29, 110, 2.0f, 0.0f},
    {"mog_02.png", -768, 0, 29, 110, 2.0f, 0.0f},
};

// A shown record lives while its life counts down; the update that finds it at 0 ends it.
void CountDownLife(SmokeRecord& record)
{
    // Example: life 2 goes to 1, then to 0, and the third call ends the record, so it stays shown
    // for life + 1 Updates.
    if (record.life > 0) {
        --record.life;
        return;
    }
    record.state = SmokeEffect::Done;
    SetBoardAlpha(record.board, 0);
}

}  // namespace

void SmokeEffect::Initialize()
{
    for (const SmokeRow& row : SmokeTable) {
        SmokeRecord record;
        record.x = row.x;
        record.y = row.y;
        record.delay = row.delay;
        record.life = row.life;
        record.scale = row.scale;
        record.targetScale = row.scale;
        record.opacity = 0.0f;
        // The picture name picks the kind: mog_01.png makes a puff, "white" makes a plain board of
        // game size, and anything else makes a cloud.
        if (row.picture == "mog_01.png") {
            record.board = BoardFromImage("Effect\\煙\\" + std::string(row.picture));
            if (record.board != nullptr) record.board->rotationZ = row.rotation;
            record.state = PuffWaiting;
        } else if (row.picture == "white") {
            record.board = PlainBoard(GameWidth(), GameHeight());
            SetBoardColor(record.board, 0xFFFFFFFFu);
            record.state = FlashWaiting;
        } else {
            record.board = BoardFromImage("Effect\\煙\\" + std::string(row.picture));
            record.state = CloudWaiting;
        }
        if (record.board != nullptr) {
            record.board->x = row.x;
            record.board->y = row.y;
            record.board->scale = row.scale;
            record.board->blendMode = 0;
        }
        // Every record starts hidden at alpha 0 and stays hidden until its delay runs out.
        SetBoardAlpha(record.board, 0);
        records.push_back(record);
    }
}

void SmokeEffect::Update()
{
    for (SmokeRecord& record : records) {
        switch (record.state) {
        case PuffWaiting:
        case FlashWaiting:
        case CloudWaiting:
            // The delay drops by one per Update, and the Update that finds it at 0 starts the
            // record, e.g. delay 3 starts on the fourth Update.
            if (record.delay > 0) {
                --record.delay;
                break;
            }
            if (record.state == PuffWaiting) {
                record.state = Puff;
                SetBoardAlpha(record.board, 200);
            } else if (record.state == FlashWaiting) {
                record.state = Flash;
                record.opacity = 0.0f;
                SetBoardAlpha(record.board, 0);
            } else {
                record.state = Cloud;
                record.opacity = 200.0f;
                SetBoardAlpha(record.board, 200);
                // A cloud gets a fresh delay of 400 frames, during which it scrolls before its
                // life starts counting.
                record.delay = 400;
            }
            break;
        case Puff:
            if (record.scale < record.targetScale) {
                record.scale += 0.2f;
                if (record.board != nullptr) record.board->scale = record.scale;
            }
            CountDownLife(record);
            break;
        case Flash:
            // With life 60, opacity climbs by 30 for 11 Updates (capped at 255 from the ninth),
            // then falls by 5 for 50 Updates to 5, and CountDownLife then hides the board.
            if (record.life >= 50) record.opacity = std::min(record.opacity + 30.0f, 255.0f);
            else record.opacity = std::max(record.opacity - 5.0f, 0.0f);
            SetBoardAlpha(record.board, static_cast<int>(record.opacity));
            CountDownLife(record);
            break;
        case Cloud:
            record.x += 1;
            // The wrap goes back by 1024, so a cloud at 1025 jumps to 1.
            if (record.x > 1024) record.x -= 1024;
            if (record.board != nullptr) {
                record.board->x = record.x;
                record.board->y = record.y;
            }
            if (record.delay > 0) {
                --record.delay;
                break;
            }
            // With life 110, opacity stays at 200 for 61 Updates, then falls by 4 on each of the
            // last 50, reaching exactly 0.
            if (record.life < 50) {
                record.opacity = std::max(record.opacity - 4.0f, 0.0f);
                SetBoardAlpha(record.board, static_cast<int>(record.opacity));
            }
            CountDownLife(record);
            break;
        default:
            break;
        }
    }
}

bool SmokeEffect::IsFinished()
{
    // An empty record list also counts as finished.
    return std::all_of(records.begin(), records.end(), [](const SmokeRecord& record) { return record.state == Done; });
}

// ---- sand ----

void SandFogEffect::Initialize()
{
    for (int i = 0; i < 10; ++i) {
        SandGrain grain;
        grain.speed = static_cast<float>(Random(2) + 1);
        grain.x = Random(2048) - 1024;
        grain.y = 400;
        grain.board = BoardFromFile(256, 256, "Effect\\砂煙\\sand_s.png");
        if (grain.board != nullptr) {
            grain.board->x = grain.x;
            grain.board->y = grain.y;
            grain.board->scale = 2.0f;
        }
        records.push_back(grain);
    }
}

void SandFogEffect::Update()
{
    for (SandGrain& grain : records) {
        // The +1 comes on top of the speed, so a grain with speed 1 moves 2 pixels per Update;
        // past 1536 it restarts at -1024.
        grain.x = static_cast<int>(static_cast<float>(grain.x) + grain.speed) + 1;
        if (grain.x >= 1536) grain.x = -1024;
        if (grain.board != nullptr) {
            grain.board->x = grain.x;
            grain.board->y = grain.y;
        }
    }
}

// ---- dash lines ----

void RunEffect::Initialize()
{
    for (int i = 0; i < 30; ++i) {
        DashLine line;
        (void)Random(1);  // one number drawn and left unused, as the pattern of lines expects
        line.x = Random(1024);
        line.y = Random(512) + 32;
        line.board = BoardFromFile(256, 32, "Effect\\疾走\\line32.png");
        if (line.board != nullptr) {
            line.board->x = line.x;
            line.board->y = line.y;
            line.board->scale = 2.0f;
            line.board->rotationZ = 0.0f;
        }
        SetBoardAlpha(line.board, 200);
        records.push_back(line);
    }
}

void RunEffect::Update()
{
    --frameCounter;
    for (DashLine& line : records) {
        if (line.state == 0) {
            // Delay starts at 0, so the first Update lowers it to -1 and starts the line moving;
            // every line waits exactly one Update.
            if (--line.delay <= 0) line.state = 1;
            continue;
        }
        line.x = static_cast<int>(static_cast<float>(line.x) + line.speedX);
        line.y = static_cast<int>(static_cast<float>(line.y) + line.speedY);
        if (line.board != nullptr) {
            // 128 and 16 are half the 256×32 picture, so the board is centred on the line's point.
            line.board->x = line.x - 128;
            line.board->y = line.y - 16;
        }
        // The wrapped position only reaches the board on the next Update.
        if (line.x > 1024) line.x = -256;
    }
}

// ---- focus lines ----

void CenterLineEffect::Initialize()
{
    const char* pictures[3] = {"speed01.png", "speed02.png", "speed03.png"};
    for (int i = 0; i < 3; ++i) {
        boards[i] = BoardFromFile(512, 288, std::string("Effect\\集中線\\") + pictures[i]);
        if (boards[i] == nullptr) continue;
        boards[i]->x = 256;
        boards[i]->y = 144;
        boards[i]->scale = 2.0f;
        SetBoardAlpha(boards[i], 0);
    }
    frameCounter = 0;
}

void CenterLineEffect::Update()
{
    // Each board shows at alpha 192 for four frames in turn: counter 0–3 shows board 0, 4–7 board
    // 1, and 8–11 board 2.
    for (int i = 0; i < 3; ++i) SetBoardAlpha(boards[i], frameCounter / 4 == i ? 192 : 0);
    if (++frameCounter >= 12) frameCounter = 0;
}

void CenterLineEffect::Draw()
{
    for (Drawing::TextureBoard* board : boards) DrawBoard(board);
}

void CenterLineEffect::Finalize()
{
    // The destructor also calls Finalize, so this can run twice for one effect.
    for (Drawing::TextureBoard*& board : boards) ReleaseBoard(board);
}

}  // namespace Effects
