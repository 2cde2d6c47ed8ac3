#include "gamedata/AchievementManager.h"

#include "sqlite/PreparedStatement.h"
#include "variable/SystemVariableManager.h"

namespace GameData {
namespace {

AchievementManager::PictureLoader& Loader()
{
    static AchievementManager::PictureLoader loader;
    return loader;
}

// The popup enters from just right of the 1024-pixel-wide screen and slides 296 pixels left.
constexpr float StartX = 1024.0f;
constexpr float PopupY = 64.0f;
constexpr float SlideDistance = 296.0f;
constexpr int SlideSteps = 30;
constexpr int HoldFrames = 60;
constexpr int FadeStep = 20;

}  // namespace

void AchievementManager::SetPictureLoader(PictureLoader loader) { Loader() = std::move(loader); }

AchievementManager::Achievement::Achievement(const std::string& name) : picturePath("Adv\\" + name + ".png")
{
    hasPicture = Loader() ? Loader()(picturePath) : true;
    if (hasPicture) {
        x = StartX;
        y = PopupY;
        alpha = 255;
    }
    slide_.Init(Utility::IncrementCalculator::EaseOut, SlideDistance, SlideSteps);
}

int AchievementManager::Achievement::Update()
{
    if (!hasPicture) return 0;
    switch (phase) {
    case 0:
        x = StartX - static_cast<float>(static_cast<int>(slide_.Value(counter)));
        y = PopupY;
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
    default:
        alpha = alpha - FadeStep > 0 ? alpha - FadeStep : 0;
        if (alpha <= 0) {
            ++counter;
            return 0;
        }
        break;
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
    if (current == 0 && value != 0) queue_.push_back(std::make_unique<Achievement>(picture));
}

void AchievementManager::Update()
{
    if (queue_.empty()) return;
    if (queue_.front()->Update() == 0) queue_.pop_front();
}

const AchievementManager::Achievement* AchievementManager::GetFront() const
{
    if (queue_.empty() || !queue_.front()->hasPicture) return nullptr;
    return queue_.front().get();
}

void AchievementManager::Clear() { queue_.clear(); }

}  // namespace GameData
