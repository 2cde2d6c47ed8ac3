/*
 * Each tag's Execute reads its attributes from the element, acts through the scene's conductor and
 * returns a state. That state tells the runner to go on (StatePlaying), to wait for time, a key or
 * the scene, or to stop (StateNone). A condition is cut into comparisons, each compared by the
 * expression parser with names resolved through LookUpVariable, then folded from left to right.
 * If, else and /if share the conductor's ifFlag, which is mirrored into the play data: if sets it
 * from its result, else skips past /if only while it is set, and /if clears it. Jumps move the
 * conductor with JumpTo, to lines found by BlockSearcher.
 */
#include "scenario/commands/FlowCommands.h"

#include <cstdint>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "debug/DebugManager.h"
#include "effects/EffectManager.h"
#include "gamedata/AchievementManager.h"
#include "platform/system/Clock.h"
#include "utility/ExpressionParser.h"
#include "utility/Random.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"
#include "windows/TextBox.h"

namespace Scenario {
namespace {

// One comparison's text and the separator that joins it to the next, as SplitCondition cuts them.
struct Comparison {
    std::string text;
    char joinNext = 0;  // '&' or '|' to the next comparison; 0 for the last
};

bool IsJoin(char c) { return c == '&' || c == '|'; }

// Cuts at '&' and '|': "a==1&&b==2" gives "a==1" joined by '&', then "b==2" with 0. Separators at
// the start are skipped, and those at the end leave the last join at 0. An empty condition gives
// no parts.
std::vector<Comparison> SplitCondition(std::string_view condition)
{
    std::vector<Comparison> parts;
    std::size_t at = 0;
    while (at < condition.size() && IsJoin(condition[at])) ++at;
    while (at < condition.size()) {
        const std::size_t begin = at;
        while (at < condition.size() && !IsJoin(condition[at])) ++at;
        Comparison part;
        part.text = std::string(condition.substr(begin, at - begin));
        // In a run of separators the first one decides.
        if (at < condition.size()) part.joinNext = condition[at];
        while (at < condition.size() && IsJoin(condition[at])) ++at;
        if (at >= condition.size()) part.joinNext = 0;
        parts.push_back(std::move(part));
    }
    return parts;
}

// The left side is always read as a variable, 0 when no store has it. The right side is a
// variable's value when the name exists, else its text as written, so "flag==1" compares flag's
// value with "1". The operator's index in the parser's table is the kind passed to Compare.
bool EvaluateComparison(const std::string& text)
{
    const Utility::ExpressionParser parser;
    std::string left, op, right;
    parser.Split(text, left, op, right);
    const std::string leftValue = std::to_string(LookUpVariable(left).value_or(0));
    const std::optional<int> rightVariable = LookUpVariable(right);
    const std::string rightValue = rightVariable ? std::to_string(*rightVariable) : right;
    int kind = 0;
    while (Utility::ExpressionParser::Operators[static_cast<std::size_t>(kind)] != op) ++kind;
    return parser.Compare(leftValue, kind, rightValue) != 0;
}

// A search that leaves the index after the hit, or the script's line count without one.
int LineAfter(const std::string& script, const std::string& tag, int startLine, bool& found)
{
    int line = 0;
    found = BlockSearcher().Search(script, "", line, tag, startLine);
    return line;
}

// The flag is kept both on the conductor, where else reads it, and in the play data as 1 or 0.
void SetIfFlag(ScenarioConductor& conductor, bool value)
{
    conductor.ifFlag = value;
    if (auto* play = Variable::PlayData::GetInstance()) play->ifflags = value ? 1 : 0;
}

// Stores a value in the store that holds the variable.
void StoreVariable(const std::string& name, int value, bool notifyAchievements)
{
    auto* variables = Variable::VariableManager::GetInstance();
    if (variables != nullptr && variables->Exists(name)) {
        variables->Set(name, value);
        return;
    }
    // Only a name that is not a play variable reaches the system store, and only then are
    // achievements told, before the value changes.
    auto* system = Variable::SystemVariableManager::GetInstance();
    if (system == nullptr) return;
    if (notifyAchievements) {
        if (auto* achievements = GameData::AchievementManager::GetInstance()) achievements->Notify(name, value);
    }
    system->Set(name, value);
}

// 32-bit arithmetic wraps as the scripts' integers always have.
int Wrap(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

}  // namespace

std::optional<int> LookUpVariable(std::string_view name)
{
    if (const auto* variables = Variable::VariableManager::GetInstance(); variables && variables->Exists(name))
        return variables->GetValue(name);
    if (const auto* system = Variable::SystemVariableManager::GetInstance(); system && system->Exists(name))
        return system->GetValue(name);
    return std::nullopt;
}

// The fold has no precedence: "a|b&c" is (a or b) and c. A malformed part counts as false and the
// fold goes on, but the whole result is then none. An empty condition gives false, not none.
std::optional<bool> EvaluateCondition(std::string_view condition)
{
    bool result = false;
    bool malformed = false;
    char join = 0;
    bool first = true;
    for (const Comparison& part : SplitCondition(condition)) {
        bool value = false;
        try {
            value = EvaluateComparison(part.text);
        } catch (const std::invalid_argument&) {
            malformed = true;
        }
        if (first) {
            result = value;
            first = false;
        } else {
            result = join == '&' ? (result && value) : (result || value);
        }
        join = part.joinNext;
    }
    if (malformed) return std::nullopt;
    return result;
}

// A true condition runs on into the lines after the tag. A false one jumps to just after the first
// "else" found before the matching "/if", or else to just after "/if". Without "/if" the end line
// is the script's line count, so any later "else" qualifies.
int IfCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr) return StatePlaying;
    const std::string condition = element.GetAttribute("condition");
    // A tag without a condition runs on as if true and leaves ifFlag as it was.
    if (condition.empty()) return StatePlaying;
    const std::string script = conductor->currentScript;
    bool endFound = false;
    const int endLine = LineAfter(script, "/if", element.line, endFound);
    if (!endFound) Debug::DebugManager::Log("<if>：</if> is not found.");
    const std::optional<bool> result = EvaluateCondition(condition);
    if (!result) {
        // The condition decides nothing: the lines after it run, the false branch's as well.
        Debug::DebugManager::Log("<if>：condition cannot be read; both branches run(" + condition + ")");
        return StatePlaying;
    }
    SetIfFlag(*conductor, *result);
    if (*result) return StatePlaying;
    bool elseFound = false;
    const int elseLine = LineAfter(script, "else", element.line, elseFound);
    // Requiring elseLine < endLine keeps an "else" that lies past this block's "/if" from being
    // taken.
    if (elseFound && elseLine < endLine) {
        conductor->JumpTo(script, elseLine);
    } else if (endFound) {
        conductor->JumpTo(script, endLine);
    }
    return StatePlaying;
}

// While ifFlag is set, a true branch has just run into this tag, so the false branch is skipped to
// just after "/if". While it is clear, the lines after the tag run.
int ElseCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || !conductor->ifFlag) return StatePlaying;
    const std::string script = conductor->currentScript;
    bool found = false;
    const int line = LineAfter(script, "/if", element.line, found);
    if (found) {
        conductor->JumpTo(script, line);
    } else {
        Debug::DebugManager::Log("</if> is not found.\n");
    }
    return StatePlaying;
}

// Clears the flag on leaving the block, both on the conductor and in the play data.
int EndIfCommand::Execute(IScenarioScene* scene, Element&)
{
    if (ScenarioConductor* conductor = ConductorOf(scene)) SetIfFlag(*conductor, false);
    return StatePlaying;
}

int JumpCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr) return StatePlaying;
    std::string script = element.GetAttribute("file");
    if (script.empty()) script = conductor->currentScript;
    const std::string block = element.GetAttribute("block");
    int line = 0;
    if (!block.empty() && !BlockSearcher().Search(script, block, line, "block", 0)) {
        // A missing block leaves the line count: the story meets the end of that script.
        Debug::DebugManager::Log("<jump>：blockが見つかりません。(" + script + ":" + block + ")");
    }
    conductor->JumpTo(script, line);
    SetResumeLine(scene, line);
    return StatePlaying;
}

// Sets an existing variable in either store to a number, or adds or subtracts one when a sign is
// given. With the value 10, "+5" gives 15, "-5" gives 5 and "5" gives 5.
int ValueCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    const std::string name = element.GetAttribute("name");
    const std::string text = element.GetAttribute("value");
    if (name.empty()) {
        Debug::DebugManager::Log("<value>：nameの指定が必要です。");
        return StatePlaying;
    }
    if (text.empty()) {
        Debug::DebugManager::Log("<value>：valueの指定が必要です。");
        return StatePlaying;
    }
    const std::optional<int> current = LookUpVariable(name);
    if (!current) {
        Debug::DebugManager::Log("<value>：変数が見つかりません。(" + name + ")");
        return StatePlaying;
    }
    const std::size_t plus = text.find('+');
    const std::size_t minus = text.find('-');
    // A text with both signs is refused rather than read either way.
    if (plus != std::string::npos && minus != std::string::npos) {
        Debug::DebugManager::Log("<value>: 符号に誤りがあります。(" + name + ")");
        return StatePlaying;
    }
    const std::size_t sign = plus != std::string::npos ? plus : minus;
    // Only the text after the sign is read, and all of it must be digits, so spaces or a decimal
    // point are refused.
    const std::string number = sign != std::string::npos ? text.substr(sign + 1) : text;
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Debug::DebugManager::Log("<value>：value is not a number(" + name + ", " + text + ")");
        return StatePlaying;
    }
    const std::int64_t n = ScanDecimal(number);
    std::int64_t next = n;
    // The sum is made in 64 bits and then wrapped to 32: 2147483647 + 1 stores -2147483648.
    if (plus != std::string::npos) next = std::int64_t{*current} + n;
    if (minus != std::string::npos) next = std::int64_t{*current} - n;
    StoreVariable(name, Wrap(next), true);
    return StatePlaying;
}

// Stores a value from 0 to upper - 1 in an existing variable; upper 6 gives 0 to 5. An upper below
// 1 logs and stores 0. Achievements are not told of this value.
int RandomCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    const std::string name = element.GetAttribute("value");
    const std::string upperText = element.GetAttribute("upper");
    if (name.empty()) {
        Debug::DebugManager::Log("<random>: valueの指定が必要です");
        return StatePlaying;
    }
    if (upperText.empty()) {
        Debug::DebugManager::Log("<random>: upperの指定が必要です");
        return StatePlaying;
    }
    if (!LookUpVariable(name)) {
        Debug::DebugManager::Log("<random>：変数が見つかりません。(" + name + ")");
        return StatePlaying;
    }
    const int upper = ScanDecimal(upperText);
    int value = 0;
    if (upper >= 1) {
        value = Utility::rand() % upper;
    } else {
        Debug::DebugManager::Log("<random>：upperは1以上を指定してください。(" + std::to_string(upper) + ")");
    }
    StoreVariable(name, value, false);
    return StatePlaying;
}

// Jump mode and choices pass straight on. "time" gives a timed wait of that length. "key" set to
// "true" waits for a key, and any other "key" value gives a timed wait, of length 0 when there is
// no time. The start is stamped now, for the runner to measure the wait from.
int WaitCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor) || conductor->insideSelectItem) return StatePlaying;
    int result = StatePlaying;
    int length = 0;
    if (element.attributes.count("time") != 0) {
        length = ScanDecimal(element.GetAttribute("time"));
        result = StateTimeWait;
    }
    if (element.attributes.count("key") != 0) result = element.GetAttribute("key") == "true" ? StateKeyWait : StateTimeWait;
    conductor->waitLength = length;
    conductor->waitStart = Platform::timeGetTime();
    return result;
}

// StateNone stops the script once the scene has been told to return to its caller or to the title.
int ScenarioEndCommand::Execute(IScenarioScene* scene, Element&)
{
    // The ending story's own effects, whichever screen is current.
    if (auto* effects = Effects::EffectManager::GetInstance()) {
        Objects::ObjectManager* objects = scene != nullptr ? scene->GetObjectManager() : nullptr;
        if (objects != nullptr) effects->RemoveAll(*objects);
        else effects->RemoveAll();
    }
    if (scene != nullptr) scene->ReturnToCallerOrTitle();
    return StateNone;
}

// Stops the script at the tag, with the same StateNone the end of the story gives.
int TestScriptCommand::Execute(IScenarioScene*, Element&) { return StateNone; }

// Every sound fades, and the script waits on the scene (StateSceneWait).
int EndingCommand::Execute(IScenarioScene* scene, Element&)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    FadeOutAllSounds();
    return StateSceneWait;
}

// In jump mode the jump ends here, so the prompt is met in normal reading with the text window
// hidden. The resume line is the next line, so playing resumes after this tag.
int AskSaveCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr) return StatePlaying;
    if (InJumpMode(*conductor)) {
        scene->EndJump();
        conductor->readingMode = ReadNormal;
        if (Objects::TextBox* window = CurrentWindow(*scene)) window->Hide();
    }
    // The sounds fading out are not kept: a load goes on after this line without them.
    FadeOutAllSounds();
    SetResumeLine(scene, element.line + 1);
    return StateSceneWait;
}

// Each tag name is registered to one command class.
ZANDREL_COMMAND("if", IfCommand);
ZANDREL_COMMAND("else", ElseCommand);
ZANDREL_COMMAND("/if", EndIfCommand);
ZANDREL_COMMAND("jump", JumpCommand);
ZANDREL_COMMAND("value", ValueCommand);
ZANDREL_COMMAND("random", RandomCommand);
ZANDREL_COMMAND("wait", WaitCommand);
ZANDREL_COMMAND("scenarioend", ScenarioEndCommand);
ZANDREL_COMMAND("test", TestScriptCommand);
ZANDREL_COMMAND("ending", EndingCommand);
ZANDREL_COMMAND("asksave", AskSaveCommand);

}  // namespace Scenario
