/*
 * Lookups over the loaded settings groups: a layer number maps to its anchor point, a music or
 * message-window name maps to its entry by linear scan, and a place name's byte length picks one
 * of three layouts.
 */
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"

namespace Setting {

SettingPoint PositionSetting::AnchorOfLayer(int layer) const
{
    // Indexed by layer number 0 to 19 in this order; layer 21 has its own point, and 20 or any
    // other value gives a zero point.
    const SettingPoint* rows[] = {
        &backgroundLower, &backgroundUpper, &effectLower,    &characterLeftOut,     &characterRightOut,
        &characterLeft,   &characterRight,  &characterCenterLeft, &characterCenterRight, &characterCenter,
        &character01,     &character02,     &character03,    &character04,          &eventLower,
        &eventUpper,      &effectUpper,     &faceLower,      &faceUpper,            &effectFace,
    };
    if (layer >= 0 && layer < 20) return *rows[layer];
    if (layer == 21) return mostfront;
    return SettingPoint{};
}

const BgmSetting::Bgm* BgmSetting::Find(const std::string& name) const
{
    // The result points into the vector, so it stays valid only while the vector is not changed.
    for (const Bgm& entry : bgm) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

const TextBoxSetting::TextBox* TextBoxSetting::FindFirst(const std::string& type) const
{
    for (const TextBox& entry : textBox) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

const TextBoxSetting::TextBox* TextBoxSetting::FindLast(const std::string& type) const
{
    for (auto it = textBox.rbegin(); it != textBox.rend(); ++it) {
        if (it->type == type) return &*it;
    }
    return nullptr;
}

std::string PlaceSetting::LayoutFor(const std::string& placeName) const
{
    if (placeName.empty()) return {};
    // Counted in CP932 bytes, not characters: a 14-byte name fails the first check and returns
    // object10, and 21 bytes or more return object15.
    std::size_t bytes = Utility::Cp932ByteLength(placeName);
    if (bytes <= 10) return object05;
    if (bytes <= 20) return object10;
    return object15;
}

}  // namespace Setting
