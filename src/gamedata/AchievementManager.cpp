/*
 * Turns a story flag's first nonzero setting into an achievement popup. Notify looks the flag up
 * in the game database and queues a popup that loads the picture found there. Update advances only
 * the front popup, which slides in with an ease-out, holds, and fades out. When that popup reports
 * 0 it is popped, and its destructor releases its board.
 */
#include "gamedata/AchievementManager.h"

#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "sqlite/PreparedStatement.h"
#include "variable/SystemVariableManager.h"

namespace GameData {
namespace {

// The popup enters from just right of the 1024-pixel-wide screen and slides 296 pixels left.
constexpr int StartX = 1024;
constexpr int PopupY = 64;
constexpr float SlideDistance = 296.0f;
constexpr int SlideSteps = 30;
constexpr int HoldFrames = 60;
constexpr int FadeStep = 20;

}  // namespace

AchievementManager::Achievement::Achievement(const std::string& name)
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    const auto* files = IO::FileManager::GetInstance();
    if (boards != nullptr && files != nullptr)
        board = boards->CreateBoardFromImage(files->GetPath(IO::FileManager::Texture) + "Adv\\" + name + ".png");
    if (board != nullptr) {
        board->x = StartX;
        board->y = PopupY;
        board->vertex->alpha = 255;  // the whole picture, from its top-left corner
    }
    slide_.Init(Utility::IncrementCalculator::EaseOut, SlideDistance, SlideSteps);
}

AchievementManager::Achievement::~Achievement()
{
    if (board == nullptr) return;
    if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(board);
}

int AchievementManager::Achievement::Update()
{
    if (board == nullptr) return 0;
    switch (phase) {
    case 0:
        // x is 1024 minus the eased slide for this counter; the phase moves on once counter passes
        // SlideSteps.
        board->x = StartX - static_cast<int>(slide_.Value(counter));
        board->y = PopupY;
        if (counter > SlideSteps) {
            phase = 1;
            counter = 0;
        }
        break;
    case 1:
        if (counter > HoldFrames) {
            counter = 0;
            phase = 2;
        }
        break;
    default: {
        const int alpha = board->vertex->alpha - FadeStep;
        // Clamping before the 8-bit cast keeps a step below zero, such as 15 - 20, from wrapping
        // to a large alpha. From 255, alpha reaches 0 on the 13th fade frame.
        board->vertex->alpha = static_cast<std::uint8_t>(alpha > 0 ? alpha : 0);
        if (board->vertex->alpha <= 0) {
            ++counter;
            return 0;
        }
        break;
    }
    }
    ++counter;
    return 1;
}

AchievementManager::AchievementManager(SQLite::Connection* gameDb) : gameDb_(gameDb) {}

AchievementManager::~AchievementManager() { Clear(); }

void AchievementManager::Notify(std::string_view flag, int value)
{
    if (gameDb_ == nullptr) return;
    auto stmt = gameDb_->Prepare("select achivement from special_subscenario_item where flag_name = ? and is_memory = 0 ");
    if (!stmt) return;
    stmt->BindText(1, flag);
    std::string picture;
    while (stmt->StepRow()) stmt->ColumnText(0, picture);
    stmt.reset();
    if (picture.empty()) return;
    const auto* variables = Variable::SystemVariableManager::GetInstance();
    const int current = variables != nullptr ? variables->GetValue(flag) : 0;
    // Queues only when the stored value is 0 and the new one is not, so re-setting a set flag, or
    // clearing one, queues nothing. Without the variable manager, any nonzero value queues.
    if (current == 0 && value != 0) queue_.push_back(std::make_unique<Achievement>(picture));
}

void AchievementManager::Update()
{
    if (queue_.empty()) return;
    // The popped popup's destructor releases its board, and the next popup starts on the following
    // Update.
    if (queue_.front()->Update() == 0) queue_.pop_front();
}

Drawing::TextureBoard* AchievementManager::GetFrontBoard() const
{
    return queue_.empty() ? nullptr : queue_.front()->board;
}

void AchievementManager::Clear() { queue_.clear(); }

}  // namespace GameData
