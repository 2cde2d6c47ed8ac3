/*
 * Picks the title music from a system flag and plays it as sound type 0.
 */
#include "scenes/TitleMusic.h"

#include <atomic>

#include "audio/SoundManager.h"
#include "variable/SystemVariableManager.h"

namespace Utility {
namespace {

constexpr const char* NormalTitleBgm = "BGM06";
constexpr const char* EndingTitleBgm = "BGM16";
constexpr const char* EndingFlag = "HXRED判定";

// Atomic, so exactly one call per run does the reset even if two threads call at once.
std::atomic<bool> firstCall{true};

}  // namespace

std::string ChooseTitleBgm()
{
    Variable::SystemVariableManager* variables = Variable::SystemVariableManager::GetInstance();
    if (firstCall.exchange(false) && variables != nullptr && variables->Exists(EndingFlag)) {
        variables->Set(EndingFlag, 0);
    }
    // Read after the reset, so the first call of a run always gives "BGM06"; a later call gives
    // "BGM16" once a script set the flag to, say, 1. With no system variables the flag counts as
    // 0.
    int flag = variables != nullptr ? variables->GetValue(EndingFlag) : 0;
    return flag > 0 ? EndingTitleBgm : NormalTitleBgm;
}

void PlayTitleBgm()
{
    std::string name = ChooseTitleBgm();
    if (Audio::SoundManager* sound = Audio::SoundManager::GetInstance()) {
        sound->Load(name, 0);
        sound->Play(name, 0);
    }
}

}  // namespace Utility
