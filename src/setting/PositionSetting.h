#pragma once

#include "setting/SettingRecords.h"

namespace Setting {

// The anchor point of each drawing layer (layer 20, "UI", has none).
class PositionSetting {
public:
    SettingPoint backgroundLower;       // layer 0
    SettingPoint backgroundUpper;       // 1
    SettingPoint effectLower;           // 2
    SettingPoint characterLeftOut;      // 3
    SettingPoint characterRightOut;     // 4
    SettingPoint characterLeft;         // 5
    SettingPoint characterRight;        // 6
    SettingPoint characterCenterLeft;   // 7
    SettingPoint characterCenterRight;  // 8
    SettingPoint characterCenter;       // 9
    SettingPoint character01;           // 10
    SettingPoint character02;           // 11
    SettingPoint character03;           // 12
    SettingPoint character04;           // 13
    SettingPoint eventLower;            // 14
    SettingPoint eventUpper;            // 15
    SettingPoint effectUpper;           // 16
    SettingPoint faceLower;             // 17
    SettingPoint faceUpper;             // 18
    SettingPoint effectFace;            // 19
    SettingPoint mostfront;             // 21

    // The anchor of a layer: 0..19 their own rows, 21 mostfront, 20 and anything else (0, 0).
    SettingPoint AnchorOfLayer(int layer) const;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
