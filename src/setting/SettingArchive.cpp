// The settings file: a Boost.Serialization XML archive of the twelve groups.
//
// Element names are the member names with the first letter upper-cased (the font's Name as it
// stands). Texts are stored in the code page CP932 and become UTF-8 when read. Numbers and colours
// are read as element text and parsed here, so that blanks around a number are accepted and
// anything else next to it fails the read, as the stream extraction of the format's origin did.
//
// The archive header is checked here and the archive then runs without one: Boost reads the root
// end tag in its destructor and cannot report a failure there, so content after the twelfth group
// (or a missing end tag) would end the process instead of being ignored.
//
// Boost compares an end tag with the expected name by reading as many bytes of that name as the
// tag has: every name handed to the archive sits in a zero-filled buffer of TagRoom bytes, and
// end-tag names longer than any name of the file are cut to TagRoom - 1 bytes before reading
// (still a mismatch wherever a name is compared), so no tag can make it read past a name.
// List counts are checked against what the rest of the file can hold before anything is made.

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/system/CodePage.h"
#include "setting/SettingManager.h"
#include "utility/HexNumber.h"

BOOST_CLASS_TRACKING(Setting::SettingFont, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SettingPoint, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SettingSize, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SystemSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SystemSetting::Window, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SystemSetting::Save, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::PositionSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SelectSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::TipsSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::DialogueSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::DialogueSetting::Messages, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::VoiceSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::BgmSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::BgmSetting::Bgm, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::TextBoxSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::TextBoxSetting::TextBox, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::PlaceSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::HistorySetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SkinshipSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SpecialSetting, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::SpecialSetting::Link, boost::serialization::track_never)
// Version 1 added the link targets at the end of the group.
BOOST_CLASS_VERSION(Setting::SpecialSetting, 1)


namespace Setting {
namespace {

constexpr std::size_t TagRoom = 32;

// The name as the archive may read it: in a zero-filled buffer of TagRoom bytes that lives as
// long as the program.
const char* Tag(const char* name)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<std::array<char, TagRoom>>> names;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& slot = names[name];
    if (!slot) {
        slot = std::make_unique<std::array<char, TagRoom>>();
        slot->fill('\0');
        std::strncpy(slot->data(), name, TagRoom - 2);
    }
    return slot->data();
}

template <class T>
const boost::serialization::nvp<T> Nvp(const char* name, T& value)
{
    return boost::serialization::make_nvp(Tag(name), value);
}

// The text the archive reads, for checking list counts against what is left of it.
thread_local std::stringbuf* t_input = nullptr;

std::size_t RemainingText() { return t_input != nullptr ? static_cast<std::size_t>(t_input->in_avail()) : 0; }

// Every list item takes at least "<item></item>".
constexpr std::size_t MinItemBytes = 13;

template <class Archive>
constexpr bool Loading = Archive::is_loading::value;

// Where the reading is: the elements open now, from the group down. The innermost element that a
// failure leaves is kept, so that the failure can name it once the reading has unwound.
thread_local std::vector<std::string> t_openElements;
thread_local std::string t_failedElement;
// Whether the text had run out when the reading failed.
thread_local bool t_failedAtEnd = false;

std::string OpenElementPath()
{
    std::string path;
    for (const std::string& name : t_openElements) path += (path.empty() ? "" : "/") + name;
    return path;
}

// One element being read (loading only).
class Element {
public:
    explicit Element(std::string name) : unwinding_(std::uncaught_exceptions()) { t_openElements.push_back(std::move(name)); }
    ~Element()
    {
        if (std::uncaught_exceptions() > unwinding_ && t_failedElement.empty()) {
            t_failedElement = OpenElementPath();
            t_failedAtEnd = t_input == nullptr || t_input->in_avail() <= 0;
        }
        t_openElements.pop_back();
    }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

private:
    int unwinding_;
};

// Reads one element, named in the path while it is read.
template <class Archive, class T>
void Load(Archive& ar, const char* name, T& value)
{
    const Element element(name);
    ar >> Nvp(name, value);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

[[noreturn]] void BadValue(const std::string& text, const char* why)
{
    throw std::runtime_error(std::string(why) + ": \"" + Platform::Cp932ToUtf8(text) + "\"");
}

// Decimal integer with optional sign and surrounding blanks; anything else fails.
long long ParseInteger(const std::string& text, long long min, long long max)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t digits = 0;
    unsigned long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > static_cast<unsigned long long>(max) + 1) BadValue(text, "number out of range");
        ++i;
        ++digits;
    }
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (digits == 0 || i != text.size()) BadValue(text, "not a number");
    long long signedValue = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    if (signedValue < min || signedValue > max) BadValue(text, "number out of range");
    return signedValue;
}

template <class Archive>
void Text(Archive& ar, const char* name, std::string& value)
{
    if constexpr (Loading<Archive>) {
        std::string raw;
        Load(ar, name, raw);
        value = Platform::Cp932ToUtf8(raw);
    } else {
        std::string raw = Platform::Utf8ToCp932(value);
        ar << Nvp(name, raw);
    }
}

template <class Archive>
void Int(Archive& ar, const char* name, int& value)
{
    if constexpr (Loading<Archive>) {
        const Element element(name);
        std::string raw;
        ar >> Nvp(name, raw);
        value = static_cast<int>(ParseInteger(raw, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    } else {
        std::string raw = std::to_string(value);
        ar << Nvp(name, raw);
    }
}

template <class Archive>
void Unsigned(Archive& ar, const char* name, std::uint32_t& value)
{
    if constexpr (Loading<Archive>) {
        const Element element(name);
        std::string raw;
        ar >> Nvp(name, raw);
        // A leading minus wraps around, as the unsigned stream extraction does.
        long long v = ParseInteger(raw, -static_cast<long long>(std::numeric_limits<std::uint32_t>::max()),
                                   std::numeric_limits<std::uint32_t>::max());
        value = static_cast<std::uint32_t>(v);
    } else {
        std::string raw = std::to_string(value);
        ar << Nvp(name, raw);
    }
}

// "%x", as every colour in content is read. No digit keeps the value.
void ParseColor(const std::string& text, std::uint32_t& value) { Utility::ReadHex(text, INT_MAX, value); }

template <class Archive>
void Color(Archive& ar, const char* name, std::uint32_t& value)
{
    if constexpr (Loading<Archive>) {
        std::string raw;
        Load(ar, name, raw);
        ParseColor(raw, value);
    } else {
        char text[16];
        std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(value));
        std::string raw = text;
        ar << Nvp(name, raw);
    }
}

template <class Archive, class Record>
void Part(Archive& ar, const char* name, Record& record)
{
    if constexpr (Loading<Archive>) Load(ar, name, record);
    else ar << Nvp(name, record);
}

}  // namespace

// A list in the file: a count, an item version and that many items. It is read item by item
// into a new list that replaces the member only when complete, so a damaged list leaves the
// member as it was; a count that the rest of the file cannot hold fails before anything is made.
template <class T>
struct ListOf {
    std::vector<T>* items;

    template <class Archive>
    void serialize(Archive& ar, unsigned int)
    {
        if constexpr (Loading<Archive>) {
            boost::serialization::collection_size_type count(0);
            Load(ar, "count", count);
            boost::serialization::item_version_type version(0);
            Load(ar, "item_version", version);
            if (static_cast<std::size_t>(count) > RemainingText() / MinItemBytes) {
                throw std::runtime_error("list count " + std::to_string(static_cast<std::size_t>(count)) +
                                         " larger than the rest of the file");
            }
            std::vector<T> read;
            read.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                T item{};
                const Element element("item[" + std::to_string(i + 1) + "]");
                ar >> Nvp("item", item);
                read.push_back(std::move(item));
            }
            *items = std::move(read);
        } else {
            const boost::serialization::collection_size_type count(items->size());
            ar << Nvp("count", count);
            const boost::serialization::item_version_type version(0);
            ar << Nvp("item_version", version);
            for (T& item : *items) ar << Nvp("item", item);
        }
    }
};

}  // namespace Setting

BOOST_CLASS_TRACKING(Setting::ListOf<std::string>, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::ListOf<Setting::BgmSetting::Bgm>, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::ListOf<Setting::TextBoxSetting::TextBox>, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Setting::ListOf<Setting::SpecialSetting::Link>, boost::serialization::track_never)

namespace Setting {
namespace {

template <class Archive, class T>
void List(Archive& ar, const char* name, std::vector<T>& list)
{
    ListOf<T> wrapper{&list};
    Part(ar, name, wrapper);
}

template <class Archive>
void TextList(Archive& ar, const char* name, std::vector<std::string>& list)
{
    if constexpr (Loading<Archive>) {
        std::vector<std::string> raw;
        List(ar, name, raw);
        std::vector<std::string> converted;
        for (const std::string& item : raw) converted.push_back(Platform::Cp932ToUtf8(item));
        list = std::move(converted);
    } else {
        std::vector<std::string> raw;
        for (const std::string& item : list) raw.push_back(Platform::Utf8ToCp932(item));
        List(ar, name, raw);
    }
}

}  // namespace

template <class Archive>
void SettingFont::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Name", Name);
    Int(ar, "Size", size);
    Color(ar, "ForeColor", foreColor);
    Color(ar, "ShadowColor", shadowColor);
    Color(ar, "LineColor", lineColor);
    Int(ar, "WithShadow", withShadow);
    Int(ar, "WithLine", withLine);
}

template <class Archive>
void SettingPoint::serialize(Archive& ar, unsigned int)
{
    Int(ar, "X", x);
    Int(ar, "Y", y);
}

template <class Archive>
void SettingSize::serialize(Archive& ar, unsigned int)
{
    Int(ar, "Width", width);
    Int(ar, "Height", height);
}

template <class Archive>
void SystemSetting::Window::serialize(Archive& ar, unsigned int)
{
    Part(ar, "Size", size);
    Text(ar, "Title", title);
}

template <class Archive>
void SystemSetting::Save::serialize(Archive& ar, unsigned int)
{
    Part(ar, "ThumnailSize", thumnailSize);
}

template <class Archive>
void SystemSetting::serialize(Archive& ar, unsigned int)
{
    Part(ar, "Window", window);
    Text(ar, "CompanyName", companyName);
    Text(ar, "ProductName", productName);
    Int(ar, "Version", version);
    Text(ar, "DiskName", diskName);
    Text(ar, "AutoMode", autoMode);
    Text(ar, "SkipMode", skipMode);
    Text(ar, "JumpMode", jumpMode);
    Part(ar, "Save", save);
    Int(ar, "GameHeroineName", gameHeroineName);
    Int(ar, "GameFps", gameFps);
    Text(ar, "CursorArrow", cursorArrow);
    Text(ar, "CursorHand", cursorHand);
    Text(ar, "CursorIBeam", cursorIBeam);
    Text(ar, "AlreadyReadTextDelimiter", alreadyReadTextDelimiter);
    Text(ar, "StartSceneName", startSceneName);
    Text(ar, "StartScriptFile", startScriptFile);
    Int(ar, "Pack", pack);
    Int(ar, "DebugWindow", debugWindow);
    Int(ar, "SaveDataCrypt", saveDataCrypt);
    Int(ar, "GameDataCrypt", gameDataCrypt);
    Text(ar, "CgClick", cgClick);
    Text(ar, "ScreenExchangeSe", screenExchangeSe);
    Text(ar, "SaveLoadSe", saveLoadSe);
    Part(ar, "DefaultFont", defaultFont);
}

template <class Archive>
void PositionSetting::serialize(Archive& ar, unsigned int)
{
    Part(ar, "BackgroundLower", backgroundLower);
    Part(ar, "BackgroundUpper", backgroundUpper);
    Part(ar, "EffectLower", effectLower);
    Part(ar, "CharacterLeftOut", characterLeftOut);
    Part(ar, "CharacterRightOut", characterRightOut);
    Part(ar, "CharacterLeft", characterLeft);
    Part(ar, "CharacterRight", characterRight);
    Part(ar, "CharacterCenterLeft", characterCenterLeft);
    Part(ar, "CharacterCenterRight", characterCenterRight);
    Part(ar, "CharacterCenter", characterCenter);
    Part(ar, "Character01", character01);
    Part(ar, "Character02", character02);
    Part(ar, "Character03", character03);
    Part(ar, "Character04", character04);
    Part(ar, "EventLower", eventLower);
    Part(ar, "EventUpper", eventUpper);
    Part(ar, "EffectUpper", effectUpper);
    Part(ar, "FaceLower", faceLower);
    Part(ar, "FaceUpper", faceUpper);
    Part(ar, "EffectFace", effectFace);
    Part(ar, "Mostfront", mostfront);
}

template <class Archive>
void SelectSetting::serialize(Archive& ar, unsigned int)
{
    Part(ar, "Font", font);
}

template <class Archive>
void TipsSetting::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Object", object);
    Part(ar, "WordFont", wordFont);
    Part(ar, "WordPoint", wordPoint);
    Part(ar, "ExplainFont", explainFont);
    Part(ar, "ExplainPoint", explainPoint);
    Text(ar, "OpenSEFile", openSEFile);
    Text(ar, "CloseSEFile", closeSEFile);
    Color(ar, "TextBoxColor", textBoxColor);
}

template <class Archive>
void DialogueSetting::Messages::serialize(Archive& ar, unsigned int)
{
    Text(ar, "End", end);
    Text(ar, "Save", save);
    Text(ar, "Title", title);
    Text(ar, "Load", load);
    Text(ar, "ConfigSave", configSave);
    Text(ar, "ConfigReset", configReset);
    Text(ar, "OverWrite", overWrite);
}

template <class Archive>
void DialogueSetting::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Object", object);
    Part(ar, "Position", position);
    Part(ar, "Font", font);
    Part(ar, "Messages", messages);
    Text(ar, "Se", se);
}

template <class Archive>
void VoiceSetting::serialize(Archive& ar, unsigned int)
{
    Int(ar, "MouseThresholdLow", mouseThresholdLow);
    Int(ar, "MouseThresholdHigh", mouseThresholdHigh);
    TextList(ar, "CharacterVoiceName", characterVoiceName);
}

template <class Archive>
void BgmSetting::Bgm::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Name", name);
    Unsigned(ar, "LoopStart", loopStart);
    Unsigned(ar, "LoopEnd", loopEnd);
}

template <class Archive>
void BgmSetting::serialize(Archive& ar, unsigned int)
{
    List(ar, "Bgm", bgm);
}

template <class Archive>
void TextBoxSetting::TextBox::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Type", type);
    Part(ar, "Font", font);
    Part(ar, "TextPosition", textPosition);
    Part(ar, "NameFont", nameFont);
    Part(ar, "NamePosition", namePosition);
    Text(ar, "Object", object);
    Int(ar, "IsSlide", isSlide);
    Text(ar, "IconFile", iconFile);
    Part(ar, "IconPosition", iconPosition);
}

template <class Archive>
void TextBoxSetting::serialize(Archive& ar, unsigned int)
{
    List(ar, "TextBox", textBox);
}

template <class Archive>
void PlaceSetting::serialize(Archive& ar, unsigned int)
{
    Part(ar, "Font", font);
    Part(ar, "TextPosition", textPosition);
    Text(ar, "Object05", object05);
    Text(ar, "Object10", object10);
    Text(ar, "Object15", object15);
}

template <class Archive>
void HistorySetting::serialize(Archive& ar, unsigned int)
{
    Part(ar, "NameFont", nameFont);
    Part(ar, "WordFont", wordFont);
}

template <class Archive>
void SkinshipSetting::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Object", object);
    Text(ar, "StartSe", startSe);
    Text(ar, "ClickSe", clickSe);
}

template <class Archive>
void SpecialSetting::Link::serialize(Archive& ar, unsigned int)
{
    Text(ar, "Button", button);
    Text(ar, "Target", target);
}

template <class Archive>
void SpecialSetting::serialize(Archive& ar, unsigned int version)
{
    Part(ar, "MemoryNameFont", memoryNameFont);
    Part(ar, "MemoryExplainFont", memoryExplainFont);
    Color(ar, "MemorySelectColor", memorySelectColor);
    Part(ar, "VoiceInformationFont", voiceInformationFont);
    if (version >= 1) List(ar, "Links", links);
}

#define ZANDREL_SETTING_ARCHIVES(Record)                                                   \
    template void Record::serialize(boost::archive::xml_iarchive&, unsigned int);          \
    template void Record::serialize(boost::archive::xml_oarchive&, unsigned int);
ZANDREL_SETTING_ARCHIVES(SettingFont)
ZANDREL_SETTING_ARCHIVES(SettingPoint)
ZANDREL_SETTING_ARCHIVES(SettingSize)
ZANDREL_SETTING_ARCHIVES(SystemSetting)
ZANDREL_SETTING_ARCHIVES(SystemSetting::Window)
ZANDREL_SETTING_ARCHIVES(SystemSetting::Save)
ZANDREL_SETTING_ARCHIVES(PositionSetting)
ZANDREL_SETTING_ARCHIVES(SelectSetting)
ZANDREL_SETTING_ARCHIVES(TipsSetting)
ZANDREL_SETTING_ARCHIVES(DialogueSetting)
ZANDREL_SETTING_ARCHIVES(DialogueSetting::Messages)
ZANDREL_SETTING_ARCHIVES(VoiceSetting)
ZANDREL_SETTING_ARCHIVES(BgmSetting)
ZANDREL_SETTING_ARCHIVES(BgmSetting::Bgm)
ZANDREL_SETTING_ARCHIVES(TextBoxSetting)
ZANDREL_SETTING_ARCHIVES(TextBoxSetting::TextBox)
ZANDREL_SETTING_ARCHIVES(PlaceSetting)
ZANDREL_SETTING_ARCHIVES(HistorySetting)
ZANDREL_SETTING_ARCHIVES(SkinshipSetting)
ZANDREL_SETTING_ARCHIVES(SpecialSetting)
ZANDREL_SETTING_ARCHIVES(SpecialSetting::Link)
#undef ZANDREL_SETTING_ARCHIVES

namespace {

template <class Archive, class Groups>
void AllGroups(Archive& ar, Groups& s)
{
    // The group elements are taken by position; their names are not compared on reading.
    Part(ar, "System", s.system);
    Part(ar, "Position", s.position);
    Part(ar, "Select", s.select);
    Part(ar, "Tips", s.tips);
    Part(ar, "Dialog", s.dialog);
    Part(ar, "Voice", s.voice);
    Part(ar, "Bgm", s.bgm);
    Part(ar, "TextBox", s.textBox);
    Part(ar, "Place", s.place);
    Part(ar, "History", s.history);
    Part(ar, "Skinship", s.skinship);
    Part(ar, "Special", s.special);
}

std::size_t SkipBlanks(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

// Checks the XML declaration, the document type and the root start tag with its signature;
// returns the position just after the root start tag.
std::size_t CheckHeader(const std::string& text)
{
    std::size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    pos = SkipBlanks(text, pos);
    if (text.compare(pos, 5, "<?xml") == 0) {
        pos = text.find("?>", pos);
        if (pos == std::string::npos) throw std::runtime_error("invalid XML declaration");
        pos = SkipBlanks(text, pos + 2);
    }
    if (text.compare(pos, 9, "<!DOCTYPE") == 0) {
        pos = text.find('>', pos);
        if (pos == std::string::npos) throw std::runtime_error("invalid document type");
        pos = SkipBlanks(text, pos + 1);
    }
    const std::string root = "<boost_serialization";
    if (text.compare(pos, root.size(), root) != 0) throw std::runtime_error("not a settings archive");
    std::size_t end = text.find('>', pos);
    if (end == std::string::npos) throw std::runtime_error("not a settings archive");
    std::string tag = text.substr(pos, end - pos);
    std::size_t sig = tag.find("signature=\"");
    if (sig == std::string::npos) throw std::runtime_error("invalid signature");
    sig += 11;
    std::size_t close = tag.find('"', sig);
    if (close == std::string::npos || tag.substr(sig, close - sig) != "serialization::archive") {
        throw std::runtime_error("invalid signature");
    }
    return end + 1;
}

// Cuts every end-tag name longer than any name of the file to TagRoom - 1 bytes; the bytes that
// follow the name stay, so what parses and what fails is unchanged.
std::string ShortenLongEndTags(std::string text)
{
    auto nameByte = [](unsigned char c) {
        return c != '>' && c != '<' && c != '/' && c != '"' && c != '\'' && c != '=' && c != '\0' && !IsBlank(c);
    };
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find("</", pos);
        if (open == std::string::npos) break;
        std::size_t end = open + 2;
        while (end < text.size() && nameByte(static_cast<unsigned char>(text[end]))) ++end;
        const std::size_t keep = std::min(end, open + 2 + (TagRoom - 1));
        out.append(text, pos, keep - pos);
        pos = end;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

struct InputScope {
    explicit InputScope(std::stringbuf* input) { t_input = input; }
    ~InputScope() { t_input = nullptr; }
};

}  // namespace

SettingsReadError::SettingsReadError(std::string element, std::string reason)
    : std::runtime_error(element.empty() ? reason : element + ": " + reason),
      element_(std::move(element)),
      reason_(std::move(reason))
{
}

void ReadSettings(const std::string& text, Settings& settings)
{
    t_openElements.clear();
    t_failedElement.clear();
    t_failedAtEnd = false;
    try {
        std::size_t body = CheckHeader(text);
        std::istringstream in(ShortenLongEndTags(text.substr(body)));
        const InputScope scope(static_cast<std::stringbuf*>(in.rdbuf()));
        boost::archive::xml_iarchive archive(in, boost::archive::no_header);
        AllGroups(archive, settings);
    } catch (const boost::archive::archive_exception& e) {
        // The text is read from memory: a stream error there means the text ran out, or a number
        // the archive reads itself (a list's count) did not parse; the system error number the
        // archive adds to its message is some earlier call's.
        if (e.code != boost::archive::archive_exception::input_stream_error) throw SettingsReadError(t_failedElement, e.what());
        throw SettingsReadError(t_failedElement, t_failedAtEnd ? "the text ends before the settings do" : "not a number");
    } catch (const std::exception& e) {
        throw SettingsReadError(t_failedElement, e.what());
    }
}

void WriteSettings(const Settings& settings, std::ostream& out)
{
    Settings copy = settings;
    boost::archive::xml_oarchive archive(out);
    AllGroups(archive, copy);
}

}  // namespace Setting
