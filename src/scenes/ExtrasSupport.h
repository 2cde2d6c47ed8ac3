#pragma once

// Small helpers the extras and side screens share: numbered element names, finding typed
// elements of a layout, radio-group selection of buttons, system-variable values and text in a
// settings font.

#include <cstdint>
#include <string>
#include <string_view>

namespace Controls {
class Button;
}

namespace Objects {
class BoardObject;
class LayoutObject;
class Object;
class Text;
}  // namespace Objects

namespace Setting {
class SettingFont;
}

namespace SQLite {
class Connection;
}

namespace Scenes {

// printf-style name with one number ("word_%02d", 3 → "word_03").
std::string NumberedName(const char* format, int number);
// The number a name carries in a printf-style pattern with one integer conversion; false when
// the name does not follow the pattern. The pattern is one of the program's own, never content.
bool ReadNumberedName(const std::string& name, const char* format, int& number);

Controls::Button* FindButton(const Objects::LayoutObject& layout, std::string_view name);
Objects::BoardObject* FindBoard(const Objects::LayoutObject& layout, std::string_view name);

// A button's selected flag as a radio group member: a selected button first returns to its
// normal look.
void SetButtonSelected(Controls::Button* button, bool selected);

// Shows or hides an object (visible flag and alpha together).
void ShowObject(Objects::Object* object, bool shown);

// The game database when it is open; null otherwise.
SQLite::Connection* OpenGameDatabase();

// The value of a system variable; 0 when it does not exist (and no engine state exists).
int SystemVariableValue(std::string_view name);
// Sets a system variable that exists; nothing otherwise.
void SetSystemVariable(std::string_view name, int value);

// The text in a settings font: face and two-digit size, its fore colour also as vertex colour.
void SetTextInFont(Objects::Text& text, std::string_view content, const Setting::SettingFont& font);


}  // namespace Scenes
