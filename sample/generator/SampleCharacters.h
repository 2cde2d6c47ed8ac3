#pragma once

// The colours of the sample's girls, shared by their standing pictures and by every smaller
// picture of them (the backlog's face icons, the grooming game's marks), so that each is known by
// her hair wherever she shows.

#include <cstdint>

namespace Sample {

struct Palette {
    std::uint32_t hair, dress, skin, eye, ribbon;
};

// 紗夜 ("sakura"): pink hair, a blue dress.
inline constexpr Palette SayoPalette = {0xFFE08AA8u, 0xFF4060A0u, 0xFFFFE2CCu, 0xFF6A3A8Au, 0xFFFF4060u};
// 灯 ("kaede"): brown hair, a red dress.
inline constexpr Palette AkariPalette = {0xFF6A4030u, 0xFFB04030u, 0xFFF8D8C0u, 0xFF2A6A3Au, 0xFFFFD040u};
// 千尋 ("chihiro", 紗夜's companion in the grooming game): black hair, a green dress.
inline constexpr Palette ChihiroPalette = {0xFF282C3Au, 0xFF3A8A5Au, 0xFFFCE4D0u, 0xFF3A4A9Au, 0xFF60C8E8u};
// The characters of the voice list, in the order of the shipped save database's rows: the
// configuration screen's captions and the settings' voice names.
inline constexpr const char* VoiceCharacters[] = {"紗夜", "灯", "モブ", "その他"};
// The heroine's hair in her small pictures: dark blue-black.
inline constexpr std::uint32_t HeroineHair = 0xFF303050u;

}  // namespace Sample
