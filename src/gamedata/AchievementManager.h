#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "sqlite/Connection.h"
#include "utility/IncrementCalculator.h"
#include "utility/Singleton.h"

namespace Drawing {
class TextureBoard;
}

namespace GameData {

// Queues an achievement popup when a script sets a story flag tied to one in the game database:
// the picture slides in at the top right, holds, and fades out; only the front one runs. The
// story screen updates the queue every frame and draws the front board.
class AchievementManager : public Utility::Singleton<AchievementManager> {
public:
    class Achievement {
    public:
        // Loads the picture "Adv\<name>.png" of the texture folder; without it the popup is
        // dropped on its first update.
        explicit Achievement(const std::string& name);
        virtual ~Achievement();
        Achievement(const Achievement&) = delete;
        Achievement& operator=(const Achievement&) = delete;

        // One frame: 1 while running, 0 when finished.
        int Update();

        int phase = 0;  // 0 slide in, 1 hold, 2 fade out
        Drawing::TextureBoard* board = nullptr;
        int counter = 0;

    private:
        Utility::IncrementCalculator slide_;
    };

    // `gameDb` is where the flags' achievements are looked up (null: nothing is ever queued).
    explicit AchievementManager(SQLite::Connection* gameDb = nullptr);
    ~AchievementManager() override;

    // Called with a system variable's name and the value about to be stored in it.
    void Notify(std::string_view flag, int value);
    void Update();
    // The front popup's board, or null.
    Drawing::TextureBoard* GetFrontBoard() const;
    void Clear();
    std::size_t QueueLength() const { return queue_.size(); }

private:
    SQLite::Connection* gameDb_;
    std::deque<std::unique_ptr<Achievement>> queue_;
};

}  // namespace GameData
