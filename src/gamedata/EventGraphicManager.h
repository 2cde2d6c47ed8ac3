#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "utility/Singleton.h"

namespace GameData {

// Records event pictures shown by the story as seen, in the system variable named after the
// picture, for the pictures listed here. The engine itself lists none.
class EventGraphicManager : public Utility::Singleton<EventGraphicManager> {
public:
    EventGraphicManager() = default;
    ~EventGraphicManager() override = default;

    // Lists a picture (name without ".png") with its entries.
    void List(const std::string& name, std::vector<std::string> entries = {});
    void MarkSeen(std::string_view fileName);

private:
    std::map<std::string, std::vector<std::string>, std::less<>> pictures_;
};

}  // namespace GameData
