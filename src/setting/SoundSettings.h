#pragma once

// Lip movement thresholds and the music loop table.

#include <cstdint>
#include <string>
#include <vector>

namespace Setting {

class VoiceSetting {
public:
    int mouseThresholdLow = 0;   // level above which a speaking mouth is half open
    int mouseThresholdHigh = 0;  // level above which it is wide open
    std::vector<std::string> characterVoiceName;  // read and kept, unused

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class BgmSetting {
public:
    class Bgm {
    public:
        std::string name;             // music name without folder and extension
        std::uint32_t loopStart = 0;  // handed to the sound, unused by playback
        std::uint32_t loopEnd = 0;    // 0: the music loops; otherwise it plays once

        template <class Archive>
        void serialize(Archive& ar, unsigned int version);
    };

    std::vector<Bgm> bgm;

    // The first entry named exactly `name`, or null.
    const Bgm* Find(const std::string& name) const;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
