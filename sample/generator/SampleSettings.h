#pragma once

// The sample game's settings: every group filled for a 1024 x 576 game at 60 frames per second.

#include "setting/SettingManager.h"

namespace Sample {

Setting::Settings SampleSettings(int pack = 0);

}  // namespace Sample
