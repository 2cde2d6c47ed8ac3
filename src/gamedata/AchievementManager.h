#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sqlite/Connection.h"
#include "utility/IncrementCalculator.h"
#include "utility/Singleton.h"

namespace GameData {

// Queues an achievement popup when a script sets a story flag tied to one in the game database:
// the picture slides in at the top right, holds, and fades out; only the front one runs.
class AchievementManager : public Utility::Singleton<AchievementManager> {
public:
    // Loads the popup picture "Adv\<name>.png" of the texture folder; false when it cannot be
    // loaded (the popup is then dropped on its first update). Installed by the drawing side;
    // until then every picture counts as present.
    using PictureLoader = std::function<bool(const std::string& texturePath)>;

    class Achievement {
    public:
        explicit Achievement(const std::string& name);
        virtual ~Achievement() = default;

        // One frame: 1 while running, 0 when finished.
        int Update();

        int phase = 0;  // 0 slide in, 1 hold, 2 fade out
        bool hasPicture = false;
        std::string picturePath;
        float x = 0.0f;
        float y = 0.0f;
        int alpha = 0;
        int counter = 0;

    private:
        Utility::IncrementCalculator slide_;
    };

    // `gameDb` is where the flags' achievements are looked up (may be null: nothing is queued).
    explicit AchievementManager(SQLite::Connection* gameDb = nullptr);
    ~AchievementManager() override;

    // Called with a system variable's name and the value about to be stored in it.
    void Notify(std::string_view flag, int value);
    void Update();
    // The front popup while it has a picture, else null.
    const Achievement* GetFront() const;
    void Clear();
    std::size_t QueueLength() const { return queue_.size(); }

    static void SetPictureLoader(PictureLoader loader);

private:
    SQLite::Connection* gameDb_;
    std::deque<std::unique_ptr<Achievement>> queue_;
};

}  // namespace GameData
