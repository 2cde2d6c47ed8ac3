/*
 * Defines the engine's shared names, layer table and quick-save slot range as inline constexpr
 * values, so every translation unit shares one definition and the layer lookup can run at compile
 * time. Most entries are texts matched byte for byte against script, layout and save data, so
 * changing one changes what existing content refers to.
 */
#pragma once

// Names shared by every part of the engine. Each text is defined once here and used by name.
// All texts are UTF-8 (the program's internal encoding).

#include <string_view>

struct LayerEntry {
    std::string_view name;
    int index;
};

// The 22 drawing layers in drawing order; index 22 (LayerCount) means "no layer".
inline constexpr int LayerCount = 22;
// The array is sized by LayerCount, so a new layer needs LayerCount raised; indices run 0 to 21 in
// position order, and lookups return the stored index, not the position, so keep the two in step.
inline constexpr LayerEntry LayerTable[LayerCount] = {
    {"背景下", 0},       {"背景上", 1},       {"エフェクト下", 2},      {"立ち絵左外", 3},
    {"立ち絵右外", 4},   {"立ち絵左", 5},     {"立ち絵右", 6},          {"立ち絵中左", 7},
    {"立ち絵中右", 8},   {"立ち絵中", 9},     {"立ち絵１", 10},         {"立ち絵２", 11},
    {"立ち絵３", 12},    {"立ち絵４", 13},    {"イベント下", 14},       {"イベント上", 15},
    {"エフェクト上", 16}, {"フェイス下", 17},  {"フェイス上", 18},       {"エフェクトフェイス", 19},
    {"UI", 20},          {"最前面", 21},
};

// Exact byte-wise match in table order; empty or unknown names give LayerCount (no layer).
constexpr int FindLayerIndex(std::string_view name)
{
    // An entry left without an initialiser would hold an empty name and index 0; this return keeps
    // an empty name from resolving to layer 0.
    if (name.empty()) return LayerCount;
    for (const LayerEntry& entry : LayerTable) {
        // The first match wins, so a duplicated name would only ever resolve to its earlier entry.
        if (entry.name == name) return entry.index;
    }
    return LayerCount;
}

namespace AssetFolders {
// Each folder text ends in a backslash, so a resource name that WhyNotAResourceName accepts can be
// appended directly.
inline constexpr std::string_view Character = "Character\\";
inline constexpr std::string_view Accessory = "Accessory\\";
inline constexpr std::string_view UI = "UI\\";
// This is the same text as UI, so UI parts resolve to the same folder.
inline constexpr std::string_view UIParts = "UI\\";
inline constexpr std::string_view Background = "Background\\";
inline constexpr std::string_view Event = "Event\\";
inline constexpr std::string_view Face = "Face\\";
inline constexpr std::string_view Effect = "Effect\\";
}  // namespace AssetFolders

namespace DialogNames {
inline constexpr std::string_view Title = "Title";
inline constexpr std::string_view GameEnd = "GameEnd";
}  // namespace DialogNames

inline constexpr std::string_view UnknownWordText = "？？？？？？？？？？";

namespace TextTags {
// Br and BrTag hold the same text; LineBreak is that tag with its angle brackets, and RubyEnd and
// ColorEnd are the slash forms of Ruby and Color.
inline constexpr std::string_view At = "＠";
inline constexpr std::string_view LineBreak = "<br>";
inline constexpr std::string_view Br = "br";
inline constexpr std::string_view BrTag = "br";
inline constexpr std::string_view Name = "%name%";
inline constexpr std::string_view Family = "%family%";
inline constexpr std::string_view Ruby = "ruby";
inline constexpr std::string_view RubyEnd = "/ruby";
inline constexpr std::string_view Value = "value";
inline constexpr std::string_view Color = "color";
inline constexpr std::string_view ColorEnd = "/color";
}  // namespace TextTags

namespace DefaultFontNames {
// FontKey is FaceName followed by digits, so StripTrailingDigits turns the key back into the face
// name.
inline constexpr std::string_view FontKey = "メイリオ22";
inline constexpr std::string_view FaceName = "メイリオ";
}  // namespace DefaultFontNames

namespace TextBoxElementNames {
inline constexpr std::string_view Deciding = "_diciding_";
inline constexpr std::string_view Dialogue = "dialogue";
inline constexpr std::string_view Monologue = "monologue";
inline constexpr std::string_view History = "history";
inline constexpr std::string_view Save = "tbD_SAVE";
inline constexpr std::string_view Load = "tbD_LOAD";
inline constexpr std::string_view Words = "tbD_WORDS";
inline constexpr std::string_view HistoryButton = "tbD_HISTORY";
inline constexpr std::string_view Status = "tbD_STATUS";
inline constexpr std::string_view Config = "tbD_CONFIG";
inline constexpr std::string_view Hide = "tbU_x";
inline constexpr std::string_view Jump = "tbU_JUMP";
inline constexpr std::string_view Auto = "tbU_AUTO";
inline constexpr std::string_view Skip = "tbU_SKIP";
inline constexpr std::string_view QuickSave = "tbU_QSAVE";
inline constexpr std::string_view QuickLoad = "tbU_QLOAD";
inline constexpr std::string_view CGClick = "tb_CGClick";
inline constexpr std::string_view Back = "!_back";
}  // namespace TextBoxElementNames

// Extensions here keep their leading dot, so each is appended directly to a base name.
inline constexpr std::string_view ImageExtension = ".png";

namespace ResourceCategories {
// The character and accessory texts equal their ObjectKinds counterparts.
inline constexpr std::string_view Character = "character";
inline constexpr std::string_view Accessory = "accessory";
inline constexpr std::string_view Background = "background";
inline constexpr std::string_view EventImage = "eventimage";
}  // namespace ResourceCategories

namespace SaveImageNames {
inline constexpr std::string_view TempExtension = ".tmp";
inline constexpr std::string_view Thumbnail = "thumbnail.qve";
inline constexpr std::string_view SlotExtension = ".qvei";
}  // namespace SaveImageNames

namespace SpeakerMarkers {
inline constexpr std::string_view Heroine = "__heroine__";
inline constexpr std::string_view Monologue = "__monologue__";
inline constexpr std::string_view SceneBack = "__sceneback__";
}  // namespace SpeakerMarkers

namespace ObjectKinds {
inline constexpr std::string_view Character = "character";
inline constexpr std::string_view Accessory = "accessory";
inline constexpr std::string_view Button = "button";
inline constexpr std::string_view Scrollbar = "scrollbar";
// Unlike the other ObjectKinds entries, which are kind names, this is a file suffix.
inline constexpr std::string_view Extension = ".qvobj";
}  // namespace ObjectKinds

namespace LayoutNames {
inline constexpr std::string_view Board = "board";
inline constexpr std::string_view Extension = ".qvlay";
}  // namespace LayoutNames

inline constexpr std::string_view MovieExtension = ".dat";
inline constexpr std::string_view PlaceObjectName = "__place__";
inline constexpr std::string_view TextBoxKind = "textbox";

namespace VoiceAttributeKeys {
inline constexpr std::string_view VoiceFile = "voicefile";
inline constexpr std::string_view VoiceTarget = "voicetarget";
}  // namespace VoiceAttributeKeys

// The quick-save ring's slot ids [FirstQuickSaveSlot, QuickSaveSlotEnd): the save manager writes
// them, the story's quick save turns through them, and the start-up removes their pictures.
inline constexpr int FirstQuickSaveSlot = 100;
// The end is exclusive: ids 100 to 199, 100 slots, so an id i is in the ring when
// FirstQuickSaveSlot <= i < QuickSaveSlotEnd.
inline constexpr int QuickSaveSlotEnd = 200;
