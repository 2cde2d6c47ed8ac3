// The start-up registrations of every effect a script can name, one per class, in one place so
// that linking the effect manager always brings every effect with it.

#include "effects/AtmosphereEffects.h"
#include "effects/BattleEffects.h"
#include "effects/EffectManager.h"
#include "effects/ExchangeEffects.h"
#include "effects/FlashEffects.h"
#include "effects/LampEffects.h"
#include "effects/ShakeEffects.h"
#include "effects/TouchEffects.h"

namespace Effects {

namespace {

// Each creator fits EffectCreator, a plain function with no arguments, by returning a new
// default-constructed object of its class, so one table can hold every class.
template <class T>
Effect* Create()
{
    return new T();
}

// One table row: the script name and the creator it is mapped to.
struct Registration {
    const char* name;
    EffectCreator creator;
};

// The 41 script names with their classes in one constant table; a name written twice here would
// keep only its first creator once LoadRegistrations builds the registry from the records.
constexpr Registration BuiltInEffects[] = {
    {"画面振動", &Create<AllShakeEffect>},
    {"キャラ振動", &Create<ShakeEffect>},
    {"キャラ一回振動", &Create<OnceShakeEffect>},
    {"キャラ1回振動縦", &Create<OnceShakeVirticalEffect>},
    {"画面色フラッシュ", &Create<ColorFlashEffect>},
    {"画面フラッシュ白", &Create<WhiteFlashEffect>},
    {"背景フェード", &Create<BackgroundFadeEffect>},
    {"シルエット", &Create<SilhouetteEffect>},
    {"攻撃ヒット殴る", &Create<AttackEffect>},
    {"攻撃ヒット斬る", &Create<CutEffect>},
    {"剣戟", &Create<SwordEffect>},
    {"突き", &Create<SwordAttackEffect>},
    {"斬戟", &Create<SwordCutEffect>},
    {"血痕", &Create<BloodEffect>},
    {"雨", &Create<RainEffect>},
    {"煙", &Create<SmokeEffect>},
    {"砂煙", &Create<SandFogEffect>},
    {"疾走", &Create<RunEffect>},
    {"集中線", &Create<CenterLineEffect>},
    {"背景ランプ", &Create<BgLampEffect>},
    {"背景星", &Create<BgStarEffect>},
    {"場面転換", &Create<ExchangeEffect>},
    {"場面転換エフェクト", &Create<ScreenExchangeEffect>},
    {"場面転換開始", &Create<ScreenExchangeStartEffect>},
    {"場面転換終了", &Create<ScreenExchangeEndEffect>},
    {"色つきフェードインエフェクト", &Create<ColorFadeInExchangeEffect>},
    {"フェードイン開始", &Create<ColorFadeInExchangeStartEffect>},
    {"フェードイン終了", &Create<ColorFadeInExchangeEndEffect>},
    {"色つきフェードアウトエフェクト", &Create<ColorFadeOutExchangeEffect>},
    {"フェードアウト開始", &Create<ColorFadeOutExchangeStartEffect>},
    {"フェードアウト終了", &Create<ColorFadeOutExchangeEndEffect>},
    {"ゆっくり暗転エフェクト", &Create<FadeOutExchangeEffect>},
    {"ゆっくり暗転", &Create<FadeOutExchangeStartEffect>},
    {"ゆっくり暗転終了", &Create<FadeOutExchangeEndEffect>},
    {"フェード左からエフェクト", &Create<LeftFadeOutExchangeEffect>},
    {"フェード開始左から", &Create<LeftFadeOutExchangeStartEffect>},
    {"フェード終了左から", &Create<LeftFadeOutExchangeEndEffect>},
    {"回想", &Create<MemoryEffect>},
    {"ルート好感度", &Create<RouteLoveUpEffect>},
    {"グルーミング", &Create<GroomingEffect>},
    {"スキンシップ開始", &Create<SkinshipStartEffect>},
};

// The rows reach RegisterEffect in table order while this file's namespace-scope variables are
// initialised, so all of them are recorded before any code running after static initialisation
// reads them.
const bool registered = [] {
    for (const Registration& entry : BuiltInEffects) EffectManager::RegisterEffect(entry.name, entry.creator);
    return true;
}();

}  // namespace

// Reading `registered` ties the count to that initialisation: before the lambda has run, the bool
// is still zero-initialised and the result is 0; afterwards it is the table's size, 41.
int BuiltInEffectCount() { return registered ? static_cast<int>(std::size(BuiltInEffects)) : 0; }

}  // namespace Effects
