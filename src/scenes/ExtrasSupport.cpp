/*
 * Implements the helpers the extras screens share. Numbered names are formatted with snprintf and
 * read back with sscanf using the same printf-style pattern. Layout children are looked up by name
 * and cast to the wanted type. Buttons and objects get their selection or visibility fields set
 * directly. The database and system-variable singletons are wrapped so that a missing singleton
 * gives null, 0 or no effect.
 */
#include "scenes/ExtrasSupport.h"

#include <cstdio>

#include "controls/Button.h"
#include "io/DataBaseManager.h"
#include "objects/BoardObject.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"
#include "setting/SettingRecords.h"
#include "utility/TextUtility.h"
#include "variable/SystemVariableManager.h"

namespace Scenes {

std::string NumberedName(const char* format, int number)
{
    // A result longer than 127 characters is cut short by snprintf, because the buffer holds 128
    // bytes including the terminator.
    char name[128];
    std::snprintf(name, sizeof(name), format, number);
    return name;
}

bool ReadNumberedName(const std::string& name, const char* format, int& number)
{
    // The pattern must also consume the whole name: "%n" after the number tells how far it got.
    std::string pattern = format;
    // With "word_%02d" the pattern becomes "word_%02d%n". For "word_03", sscanf returns 1 (%n is
    // not counted) and consumed is 7, which equals the size, so number becomes 3. For "word_03x",
    // consumed is 7 against a size of 8, so the call fails.
    pattern += "%n";
    int value = 0;
    int consumed = -1;
    if (std::sscanf(name.c_str(), pattern.c_str(), &value, &consumed) != 1) return false;
    // A consumed value still at -1 means the scan stopped before reaching %n.
    if (consumed < 0 || static_cast<std::size_t>(consumed) != name.size()) return false;
    number = value;
    return true;
}

Controls::Button* FindButton(const Objects::LayoutObject& layout, std::string_view name)
{
    return dynamic_cast<Controls::Button*>(layout.FindChild(name));
}

Objects::BoardObject* FindBoard(const Objects::LayoutObject& layout, std::string_view name)
{
    return dynamic_cast<Objects::BoardObject*>(layout.FindChild(name));
}

void SetButtonSelected(Controls::Button* button, bool selected)
{
    if (button == nullptr) return;
    // Only a button that was selected is put back to ButtonNormal before its flag changes; an
    // unselected button keeps its current state.
    if (button->selected == 1) button->state = Controls::ButtonNormal;
    button->selected = selected ? 1 : 0;
}

void ShowObject(Objects::Object* object, bool shown)
{
    if (object == nullptr) return;
    object->visible = shown ? 1 : 0;
    object->alpha = shown ? 255 : 0;
}

SQLite::Connection* OpenGameDatabase()
{
    auto* databases = IO::DataBaseManager::GetInstance();
    if (databases == nullptr || !databases->GetGameDb().IsOpen()) return nullptr;
    return &databases->GetGameDb();
}

int SystemVariableValue(std::string_view name)
{
    int value = 0;
    if (const auto* variables = Variable::SystemVariableManager::GetInstance()) variables->Get(name, value);
    return value;
}

void SetSystemVariable(std::string_view name, int value)
{
    if (auto* variables = Variable::SystemVariableManager::GetInstance()) variables->Set(name, value);
}

void SetTextInFont(Objects::Text& text, std::string_view content, const Setting::SettingFont& font)
{
    text.SetText(content, Utility::AppendTwoDigits(font.Name, font.size), font.foreColor, font.withShadow,
                 font.withLine, font.foreColor, font.shadowColor, font.lineColor);
}

}  // namespace Scenes
