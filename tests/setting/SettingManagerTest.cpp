/*
 * Writes a fully filled Settings to text with WriteSettings, edits that text, and reads it back
 * with ReadSettings to check what is kept, what fails and what a SettingsReadError reports. The
 * helpers run in a fixed order: Filled gives every member a distinct non-default value, Write
 * turns it into text, Replace edits one spot, and Reads runs the reader without letting an
 * exception escape. The SettingManagerTest fixture puts the game in a temporary folder and points
 * TMPDIR at a second one, so IO::LoadSettings can be checked against Preference.xml and pf.dat,
 * against its limits on names, window size and frame rate, and for leftover working copies. The
 * last tests cover the group lookups: layer anchors, music and message window entries, and place
 * caption layout.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "support/SchemaDatabase.h"
#include "support/TempFolder.h"
#include "io/FileManager.h"
#include "io/Scrambler.h"
#include "platform/system/CodePage.h"
#include "io/SettingsFile.h"
#include "setting/SettingManager.h"

namespace {

using TestSupport::TempFolder;

Setting::SettingFont Font(const char* name, int size, std::uint32_t fore, int shadow = 1, int line = 1)
{
    Setting::SettingFont f;
    f.Name = name;
    f.size = size;
    f.foreColor = fore;
    f.shadowColor = fore ^ 0x111111;
    f.lineColor = fore ^ 0x222222;
    f.withShadow = shadow;
    f.withLine = line;
    return f;
}

// Every group with values that differ from the defaults and from each other.
Setting::Settings Filled()
{
    Setting::Settings s;
    s.system.window.size = {1024, 576};
    // The title holds <, &, > and double quotes, so the writer must escape them.
    // AllTwelveGroupsRoundTrip looks for the escaped form in the text.
    s.system.window.title = "題名 <&> \"表\"";
    s.system.companyName = "Maker";
    s.system.productName = "ゲーム";
    // The failure cases use 120 as the proof that members read before a failure are kept.
    s.system.version = 120;
    s.system.diskName = "Disk2";
    s.system.autoMode = "Auto";
    s.system.skipMode = "Skip";
    s.system.jumpMode = "Jump";
    s.system.save.thumnailSize = {160, 90};
    s.system.gameHeroineName = 7;
    s.system.gameFps = 60;
    s.system.cursorArrow = "arrow.png";
    s.system.cursorHand = "hand.png";
    s.system.cursorIBeam = "ibeam.png";
    s.system.alreadyReadTextDelimiter = "page wait";
    // ValuesOfTheElementText expects this to stay empty after a GameFps failure, so it must be
    // written after GameFps.
    s.system.startSceneName = "LogoScene";
    s.system.startScriptFile = "プロローグ";
    s.system.pack = 2;
    s.system.debugWindow = 1;
    s.system.saveDataCrypt = 1;
    s.system.gameDataCrypt = 1;
    s.system.cgClick = "CGClick";
    s.system.screenExchangeSe = "SE01";
    s.system.saveLoadSe = "SE02";
    s.system.defaultFont = Font("メイリオ", 22, 0xFFFFFF, 0, 1);
    // The order matters: the first twenty entries come back as AnchorOfLayer(0) to
    // AnchorOfLayer(19), and the last one (mostfront) comes back as AnchorOfLayer(21).
    Setting::SettingPoint* anchors[] = {
        &s.position.backgroundLower, &s.position.backgroundUpper, &s.position.effectLower,
        &s.position.characterLeftOut, &s.position.characterRightOut, &s.position.characterLeft,
        &s.position.characterRight, &s.position.characterCenterLeft, &s.position.characterCenterRight,
        &s.position.characterCenter, &s.position.character01, &s.position.character02,
        &s.position.character03, &s.position.character04, &s.position.eventLower, &s.position.eventUpper,
        &s.position.effectUpper, &s.position.faceLower, &s.position.faceUpper, &s.position.effectFace,
        &s.position.mostfront};
    int i = 0;
    for (Setting::SettingPoint* p : anchors) {
        *p = {i * 10 - 50, i * 3};
        ++i;
    }
    s.select.font = Font("ＭＳ ゴシック", 20, 0x102030);
    s.tips.object = "Tips";
    s.tips.wordFont = Font("a", 1, 0x1);
    s.tips.wordPoint = {1, 2};
    s.tips.explainFont = Font("b", 2, 0x2, 0, 0);
    s.tips.explainPoint = {3, 4};
    s.tips.openSEFile = "open";
    s.tips.closeSEFile = "close";
    s.tips.textBoxColor = 0xFF00FF00;
    s.dialog.object = "Dialog";
    s.dialog.position = {5, 6};
    s.dialog.font = Font("c", 3, 0x3);
    // The last message holds a backslash followed by n, two characters rather than a line break,
    // so it must come back unchanged.
    s.dialog.messages = {"終了？", "保存？", "タイトル？", "ロード？", "設定保存？", "初期化？", "上書き？\\n本当に？"};
    s.dialog.se = "se";
    s.voice.mouseThresholdLow = 100;
    s.voice.mouseThresholdHigh = 9000;
    s.voice.characterVoiceName = {"紗希", "美月"};
    // 4000000000 is larger than a signed 32-bit int can hold, so the round trip shows that loop
    // ends are read as unsigned.
    s.bgm.bgm = {{"BGM06", 0, 0}, {"BGM16", 12, 4000000000u}};
    Setting::TextBoxSetting::TextBox box;
    box.type = "dialogue";
    box.font = Font("d", 4, 0x4);
    box.textPosition = {7, 8};
    box.nameFont = Font("e", 5, 0x5);
    box.namePosition = {9, 10};
    box.object = "TextBox";
    box.isSlide = 1;
    box.iconFile = "Icon";
    box.iconPosition = {11, 12};
    // Both boxes start as the same copy; only the second is renamed to history. That lets
    // AFailureNamesItsElementAndWhy find the second IsSlide by searching after the history type.
    s.textBox.textBox = {box, box};
    s.textBox.textBox[1].type = "history";
    s.place.font = Font("f", 6, 0x6);
    s.place.textPosition = {13, 14};
    s.place.object05 = "P05";
    s.place.object10 = "P10";
    s.place.object15 = "P15";
    s.history.nameFont = Font("g", 7, 0x7);
    s.history.wordFont = Font("h", 8, 0x8);
    s.skinship.object = "Skin";
    s.skinship.startSe = "start";
    s.skinship.clickSe = "click";
    s.special.memoryNameFont = Font("i", 9, 0x9);
    s.special.memoryExplainFont = Font("j", 10, 0xA);
    s.special.memorySelectColor = 0xC0FFEE;
    s.special.voiceInformationFont = Font("k", 11, 0xB);
    // Each target contains characters the writer must escape or encode. One key is not ASCII, so
    // lookup by button name is tested with a code-page conversion on both sides.
    s.special.links = {{"sp_information_HXR", "https://example.org/?a=1&b=2"}, {"リンク", "http://例.jp/"}};
    return s;
}

// The same Settings always yields the same text, so comparing Write(read) with the first text
// checks every member at once.
std::string Write(const Setting::Settings& s)
{
    std::ostringstream out;
    Setting::WriteSettings(s, out);
    return out.str();
}

// Whether the whole file reads; what was read before a failure stays in `s`.
bool Reads(const std::string& file, Setting::Settings& s)
{
    try {
        Setting::ReadSettings(file, s);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Replaces the first occurrence of `from` in `text`.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SettingsFile, AllTwelveGroupsRoundTrip)
{
    Setting::Settings original = Filled();
    std::string text = Write(original);
    Setting::Settings read;
    ASSERT_NO_THROW(Setting::ReadSettings(text, read));
    // Filled gives every member a distinct non-default value, so identical rewritten text means no
    // member was dropped or mixed up. The single checks below only name a few of them.
    EXPECT_EQ(Write(read), text) << "every member came back";
    EXPECT_EQ(read.system.window.title, "題名 <&> \"表\"");
    EXPECT_EQ(read.system.gameFps, 60);
    EXPECT_EQ(read.position.mostfront.x, 150);
    EXPECT_EQ(read.position.backgroundLower.x, -50);
    EXPECT_EQ(read.tips.textBoxColor, 0xFF00FF00u);
    EXPECT_EQ(read.bgm.bgm.at(1).loopEnd, 4000000000u);
    EXPECT_EQ(read.voice.characterVoiceName.at(1), "美月");
    EXPECT_EQ(read.special.voiceInformationFont.size, 11);
    EXPECT_EQ(read.system.defaultFont.withShadow, 0);
    // Texts are stored in the code page of the content.
    EXPECT_NE(text.find(Platform::Utf8ToCp932("<Title>題名 &lt;&amp;&gt; &quot;表&quot;</Title>")), std::string::npos);
    EXPECT_NE(text.find("<ThumnailSize>"), std::string::npos);
}

TEST(SettingsFile, LinkTargetsByButtonAndFilesWrittenBeforeThem)
{
    // Writing Filled() gives the Special group version 1 with its Links element, which the second
    // half removes.
    const std::string text = Write(Filled());
    Setting::Settings read;
    ASSERT_TRUE(Reads(text, read));
    EXPECT_EQ(read.special.LinkTarget("sp_information_HXR"), "https://example.org/?a=1&b=2");
    EXPECT_EQ(read.special.LinkTarget("リンク"), "http://例.jp/");
    EXPECT_EQ(read.special.LinkTarget("sp_information_Merovan"), "");

    // The group as written before it had links: version 0, nothing after the last font.
    const std::size_t open = text.find("<Links");
    const std::size_t close = text.find("</Links>");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    // The 8 is the length of "</Links>", so the cut removes the element from its opening tag
    // through its end tag.
    std::string old = text.substr(0, open) + text.substr(close + 8);
    const std::size_t special = old.find("<Special class_id=");
    ASSERT_NE(special, std::string::npos);
    // The search starts at the Special group so it finds that group's version attribute and not an
    // earlier group's. The 11 is the length of version="1".
    const std::size_t version = old.find("version=\"1\"", special);
    ASSERT_NE(version, std::string::npos);
    old.replace(version, 11, "version=\"0\"");
    Setting::Settings older;
    ASSERT_TRUE(Reads(old, older));
    // A version 0 Special group ends after its last font. The reader then must not look for links,
    // and the last font must still be read.
    EXPECT_TRUE(older.special.links.empty());
    EXPECT_EQ(older.special.voiceInformationFont.size, 11);
}

TEST(SettingsFile, DefaultsWhenNothingIsRead)
{
    // Numbers and texts default to zero and empty, but every font defaults to showing its shadow
    // and line. The loop samples fonts from five groups.
    Setting::Settings s;
    EXPECT_EQ(s.system.gameFps, 0);
    EXPECT_TRUE(s.system.window.title.empty());
    EXPECT_TRUE(s.bgm.bgm.empty());
    for (const Setting::SettingFont* f : {&s.system.defaultFont, &s.select.font, &s.tips.wordFont, &s.history.wordFont,
                                          &s.special.voiceInformationFont}) {
        EXPECT_EQ(f->withShadow, 1);
        EXPECT_EQ(f->withLine, 1);
        EXPECT_EQ(f->foreColor, 0u);
    }
}

TEST(SettingsFile, ValuesOfTheElementText)
{
    std::string text = Write(Filled());
    // For each case, `ok` is the expected read result, and the two numbers are what TextBoxColor
    // and GameFps must hold afterwards, whether the read succeeded or not.
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        std::uint32_t textBoxColor;
        int gameFps;
    } cases[] = {
        {"<TextBoxColor>FF00FF00</TextBoxColor>", "<TextBoxColor>ff00ff00</TextBoxColor>", true, 0xFF00FF00, 60},
        {"<TextBoxColor>FF00FF00</TextBoxColor>", "<TextBoxColor>0x1a2B</TextBoxColor>", true, 0x1A2B, 60},
        {"<TextBoxColor>FF00FF00</TextBoxColor>", "<TextBoxColor></TextBoxColor>", true, 0, 60},
        {"<TextBoxColor>FF00FF00</TextBoxColor>", "<TextBoxColor>zz</TextBoxColor>", true, 0, 60},
        // Read as every colour in content: too large a number is held at the largest.
        {"<TextBoxColor>FF00FF00</TextBoxColor>", "<TextBoxColor>123456789</TextBoxColor>", true, 0xFFFFFFFF, 60},
        {"<GameFps>60</GameFps>", "<GameFps> 30 </GameFps>", true, 0xFF00FF00, 30},
        {"<GameFps>60</GameFps>", "<GameFps>-5</GameFps>", true, 0xFF00FF00, -5},
        {"<GameFps>60</GameFps>", "<GameFps>12abc</GameFps>", false, 0, 0},
        {"<GameFps>60</GameFps>", "<GameFps></GameFps>", false, 0, 0},
        {"<GameFps>60</GameFps>", "<GameFps>99999999999</GameFps>", false, 0, 0},
    };
    for (const Case& c : cases) {
        Setting::Settings s;
        // Each case reads into a fresh Settings, so the expected zeros and empties are the
        // defaults.
        const bool ok = Reads(Replace(text, c.from, c.to), s);
        EXPECT_EQ(ok, c.ok) << c.to;
        // In the failing cases the Tips group comes after System and is never reached, so its
        // colour stays 0. The failed GameFps is not assigned, so it stays 0 as well.
        EXPECT_EQ(s.tips.textBoxColor, c.textBoxColor) << c.to;
        EXPECT_EQ(s.system.gameFps, c.gameFps) << c.to;
        if (!c.ok) { EXPECT_EQ(s.system.startSceneName, "") << "members after the failure keep their defaults"; }
        if (!c.ok) { EXPECT_EQ(s.system.version, 120) << "members before the failure keep what was read"; }
    }
}

// A failure names the element it happened in, by its path from the group, and what was wrong,
// so that a game maker can find it in the file.
TEST(SettingsFile, AFailureNamesItsElementAndWhy)
{
    const std::string text = Write(Filled());
    // Breaks only the second message window, so the path must count items from 1 and name item[2].
    std::string secondBox = text;
    const std::size_t history = secondBox.find("<Type>history</Type>");
    ASSERT_NE(history, std::string::npos);
    // The 20 is the length of "<IsSlide>1</IsSlide>". Searching from the history type skips the
    // first window's IsSlide.
    secondBox.replace(secondBox.find("<IsSlide>1</IsSlide>", history), 20, "<IsSlide>yes</IsSlide>");
    const struct {
        std::string file;
        const char* element;
        const char* why;
    } cases[] = {
        {Replace(text, "<Width>1024</Width>", "<Width>abc</Width>"), "System/Window/Size/Width", "not a number: \"abc\""},
        {Replace(text, "<GameFps>60</GameFps>", "<GameFps>fast</GameFps>"), "System/GameFps", "not a number: \"fast\""},
        {Replace(text, "<GameFps>60</GameFps>", "<GameFps>99999999999</GameFps>"), "System/GameFps",
         "number out of range: \"99999999999\""},
        {secondBox, "TextBox/TextBox/item[2]/IsSlide", "not a number: \"yes\""},
        {Replace(text, "</Title>", "</Titel>"), "System/Window/Title", "mismatch"},
        {Replace(text, "<count>2</count>", "<count>x</count>"), "Voice/CharacterVoiceName/count", ""},
        {text.substr(0, text.find("<Select")), "Select", "the text ends before the settings do"},
        {"not xml at all", "", "not a settings archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        Setting::Settings s;
        try {
            Setting::ReadSettings(c.file, s);
            ADD_FAILURE() << "read";
        } catch (const Setting::SettingsReadError& e) {
            EXPECT_EQ(e.Element(), c.element);
            EXPECT_NE(e.Reason().find(c.why), std::string::npos) << e.Reason();
            // what() joins the element and the reason with ": ". When no element is named, it is
            // the reason alone.
            EXPECT_EQ(std::string(e.what()), std::string(c.element).empty() ? e.Reason() : c.element + std::string(": ") + e.Reason());
        }
    }
    // A later read that fails before any element names none.
    Setting::Settings s;
    try {
        // Empty text fails before any element, so Element() must come back empty.
        Setting::ReadSettings("", s);
    } catch (const Setting::SettingsReadError& e) {
        EXPECT_EQ(e.Element(), "");
    }
}

TEST(SettingsFile, StructureRules)
{
    std::string text = Write(Filled());
    struct Case {
        std::string file;
        bool ok;
    } cases[] = {
        {Replace(Replace(text, "<Tips class_id", "<Hints class_id"), "</Tips>", "</Hints>"), true},
        {Replace(Replace(text, "<Title>", "<Titel>"), "</Title>", "</Titel>"), false},
        {Replace(text, "</boost_serialization>", "<Extra>1</Extra></boost_serialization>"), true},
        {Replace(text, "</boost_serialization>", ""), true},
        {Replace(text, "serialization::archive", "serialization::other"), false},
        {Replace(text, "\n", "\r\n"), true},
        {"", false},
        {"not xml at all", false},
    };
    for (const Case& c : cases) {
        Setting::Settings s;
        const bool ok = Reads(c.file, s);
        EXPECT_EQ(ok, c.ok) << c.file.substr(0, 300);
    }
}

TEST(SettingsFile, HostileEndTagsFailWhereAMisspeltTagFails)
{
    const std::string text = Write(Filled());
    // One mebibyte of tag name, to show that an end tag of any length is compared and rejected,
    // not cut short or accepted.
    const std::string huge(1 << 20, 'T');
    struct Case {
        const char* what;
        std::string file;
        bool ok;
    } cases[] = {
        {"nested tag one byte longer", Replace(text, "</Title>", "</TitleX>"), false},
        {"nested tag of a mebibyte", Replace(text, "</Title>", "</" + huge + ">"), false},
        {"nested tag of 31 bytes", Replace(text, "</Title>", "</" + std::string(31, 'T') + ">"), false},
        {"list count tag of a mebibyte", Replace(text, "</count>", "</" + huge + ">"), false},
        {"group end tag of a mebibyte", Replace(text, "</Tips>", "</" + huge + ">"), true},
        {"long tag with a bad byte far inside", Replace(text, "</Title>", "</" + huge + "!>"), false},
    };
    for (const Case& c : cases) {
        Setting::Settings s;
        const bool ok = Reads(c.file, s);
        EXPECT_EQ(ok, c.ok) << c.what;
        // Window size is read before Title, so the width stays 1024 in every case, including the
        // failing ones.
        EXPECT_EQ(s.system.window.size.width, 1024) << c.what << ": what was read before stays";
    }
}

TEST(SettingsFile, ListCountsBeyondTheFileFailBeforeAllocating)
{
    const std::string text = Write(Filled());
    // The first list of each kind: voice names (texts), music entries and message windows (records).
    const std::size_t voices = text.find("<count>", text.find("<CharacterVoiceName"));
    const std::size_t music = text.find("<count>", text.find("<Bgm "));
    const std::size_t boxes = text.find("<count>", text.find("<TextBox "));
    ASSERT_NE(voices, std::string::npos);
    ASSERT_NE(music, std::string::npos);
    ASSERT_NE(boxes, std::string::npos);
    struct Case {
        const char* what;
        std::size_t at;
        const char* count;
        std::size_t voices, music, boxes;  // list sizes after the read: failed lists and later ones stay empty
    } cases[] = {
        {"two million names", voices, "2000000", 0, 0, 0},
        {"two million music entries", music, "2000000", 2, 0, 0},
        {"two million windows", boxes, "2000000", 2, 2, 0},
        {"the largest count", music, "18446744073709551615", 2, 0, 0},
        {"one entry more than written", music, "3", 2, 0, 0},
        {"one entry fewer than written", music, "1", 2, 1, 0},  // read whole; the next item fails
    };
    for (const Case& c : cases) {
        std::string file = text;
        const std::size_t end = file.find("</count>", c.at);
        // The 7 is the length of "<count>". The replace swaps only the digits between the count
        // tags for the case's count.
        file.replace(c.at + 7, end - c.at - 7, c.count);
        Setting::Settings s;
        const bool ok = Reads(file, s);
        // Each count fails. A huge count fails before any item is made. A count of 3 runs out of
        // items. A count of 1 reads one entry, then meets the second item where the next member
        // should be.
        EXPECT_FALSE(ok) << c.what;
        // A list that failed keeps its default: nothing of the count was made.
        EXPECT_EQ(s.voice.characterVoiceName.size(), c.voices) << c.what;
        EXPECT_EQ(s.bgm.bgm.size(), c.music) << c.what;
        EXPECT_EQ(s.textBox.textBox.size(), c.boxes) << c.what;
        // System is read before every edited list, so the frame rate is always kept.
        EXPECT_EQ(s.system.gameFps, 60) << c.what;
    }
}

TEST(SettingsFile, ListWithNoItems)
{
    Setting::Settings s = Filled();
    s.bgm.bgm.clear();
    s.voice.characterVoiceName.clear();
    Setting::Settings read;
    // Pre-sizing to three entries shows that a read count of zero replaces the list rather than
    // appending to it or leaving it alone.
    read.bgm.bgm.resize(3);
    Setting::ReadSettings(Write(s), read);
    EXPECT_TRUE(read.bgm.bgm.empty());
    EXPECT_TRUE(read.voice.characterVoiceName.empty());
}

TEST(SettingsFile, TruncatedAfterTipsKeepsTheFirstFourGroups)
{
    std::string text = Write(Filled());
    std::size_t cut = text.find("</Tips>");
    ASSERT_NE(cut, std::string::npos);
    Setting::Settings s;
    // The 7 keeps "</Tips>" whole, so the text ends right after the fourth group. Dialog and
    // Special must then still hold their defaults.
    EXPECT_ANY_THROW(Setting::ReadSettings(text.substr(0, cut + 7), s));
    EXPECT_EQ(s.system.gameFps, 60);
    EXPECT_EQ(s.position.mostfront.x, 150);
    EXPECT_EQ(s.select.font.Name, "ＭＳ ゴシック");
    EXPECT_EQ(s.tips.textBoxColor, 0xFF00FF00u);
    EXPECT_TRUE(s.dialog.object.empty());
    EXPECT_EQ(s.special.memoryNameFont.withLine, 1);
}

// The manager in a program folder of its own, with the temporary folder pointed at a fresh one.
class SettingManagerTest : public ::testing::Test {
protected:
    // Saves TMPDIR so TearDown can restore it, then points it at temp_. Any working copy made in
    // the temporary folder then lands where TempIsEmpty can see it. The manager's program path is
    // System/zandrel under the game folder, and its data and temporary folders are game_ and
    // temp_.
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        setenv("TMPDIR", temp_.Path().c_str(), 1);
        files_ = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(game_.Path() / "System" / "zandrel").string(), game_.Path().string(),
                                       temp_.Path().string()});
        // Creates the System folder even in tests that write no file, so a missing settings file
        // means only the file is absent.
        std::filesystem::create_directories(game_.Path() / "System");
    }
    void TearDown() override
    {
        // Releases the manager while TMPDIR still points at temp_, and before the environment is
        // restored.
        files_.reset();
        // Restores TMPDIR exactly as it was: if it was unset before the test, it is unset again
        // rather than set to empty.
        if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    bool TempIsEmpty() const { return std::filesystem::is_empty(temp_.Path()); }

    TempFolder game_;
    TempFolder temp_;
    std::unique_ptr<IO::FileManager> files_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(SettingManagerTest, ReadsPreferenceXml)
{
    game_.Write("System/Preference.xml", Write(Filled()));
    Setting::SettingManager settings;
    // Loading also makes the manager the one GetInstance returns.
    EXPECT_TRUE(IO::LoadSettings(settings));
    EXPECT_EQ(Setting::SettingManager::GetInstance(), &settings);
    EXPECT_EQ(settings.system.productName, "ゲーム");
    EXPECT_EQ(settings.special.memorySelectColor, 0xC0FFEEu);
}

TEST_F(SettingManagerTest, ScrambledFileWinsAndLeavesNoWorkingCopy)
{
    Setting::Settings other = Filled();
    other.system.window.title = "scrambled";
    std::string scrambled = Write(other);
    // Inverting every byte is the scrambling that pf.dat is read with. pf.dat is taken in place of
    // Preference.xml, as the title shows.
    IO::InvertBytes(scrambled.data(), scrambled.size());
    game_.Write("System/pf.dat", scrambled);
    game_.Write("System/Preference.xml", Write(Filled()));
    Setting::SettingManager settings;
    EXPECT_TRUE(IO::LoadSettings(settings));
    EXPECT_EQ(settings.system.window.title, "scrambled");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SettingManagerTest, BadScrambledFileFailsAndLeavesNoWorkingCopy)
{
    // Once pf.dat exists and cannot be read, the read fails without falling back to
    // Preference.xml, as version 0 shows. The frame rate still gets its usable fallback of 60.
    game_.Write("System/pf.dat", Write(Filled()));  // not scrambled
    game_.Write("System/Preference.xml", Write(Filled()));
    Setting::SettingManager settings;
    EXPECT_FALSE(IO::LoadSettings(settings));
    EXPECT_EQ(settings.system.version, 0) << "nothing was read";
    EXPECT_EQ(settings.system.gameFps, 60) << "the frame rate every reader takes is usable";
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SettingManagerTest, FileCutShortIsReportedWithItsPathAndWhy)
{
    TestSupport::LogCapture log;
    const std::string text = Write(Filled());
    game_.Write("System/Preference.xml", text.substr(0, text.size() / 2));
    Setting::SettingManager settings;
    // Sets a stale errno so the check below can show that the logged reason comes from the read
    // failure and not from errno.
    errno = ENOENT;  // whatever an earlier call left behind
    EXPECT_FALSE(IO::LoadSettings(settings));
    EXPECT_EQ(settings.system.gameFps, 60) << "the groups before the cut are kept";
    const std::string line = log.Find("SettingManager: settings file read failed.(");
    EXPECT_NE(line.find((game_.Path() / "System" / "Preference.xml").string()), std::string::npos) << line;
    // The log line carries the file's full path and the reader's reason, which for a cut file
    // mentions that the text ends.
    EXPECT_NE(line.find("ends"), std::string::npos) << line;
    EXPECT_EQ(line.find("No such file or directory"), std::string::npos) << line;
}

// What the player is told when the settings file could not be read whole: the file and the
// element, in the words of the log line; nothing when it was read whole.
TEST_F(SettingManagerTest, AReadFailureIsKeptWithTheFileAndTheElement)
{
    const std::string file = (game_.Path() / "System" / "Preference.xml").string();
    {
        Setting::SettingManager settings;
        EXPECT_FALSE(IO::LoadSettings(settings));
        // A missing file is reported as the path followed by ": not found".
        EXPECT_EQ(settings.readFailure, file + ": not found");
    }
    game_.Write("System/Preference.xml", Replace(Write(Filled()), "<Width>1024</Width>", "<Width>abc</Width>"));
    {
        TestSupport::LogCapture log;
        Setting::SettingManager settings;
        EXPECT_FALSE(IO::LoadSettings(settings));
        // An element failure is reported as path, element path and reason, joined by ": ". A later
        // successful load leaves readFailure empty.
        EXPECT_EQ(settings.readFailure, file + ": System/Window/Size/Width: not a number: \"abc\"");
        EXPECT_FALSE(log.Find("SettingManager: settings file read failed.(").empty());
        EXPECT_EQ(settings.system.startSceneName, "") << "what follows the failure keeps its default";
    }
    game_.Write("System/Preference.xml", Write(Filled()));
    Setting::SettingManager settings;
    EXPECT_TRUE(IO::LoadSettings(settings));
    EXPECT_EQ(settings.readFailure, "");
}

// Names that become folders of the per-user data path, and numbers no device or timer can use,
// are refused one by one with a line naming the file; the defaults take their place and the
// rest of the settings stay as read.
TEST_F(SettingManagerTest, UnsafeNamesAndNumbersAreRefusedAndTheDefaultsUsed)
{
    const struct {
        const char* company;
        const char* product;
        int width, height, fps;
        bool refusedName;
        int readWidth, readHeight, readFps;  // what every reader gets
    } cases[] = {
        {"../../x", "Game", 1024, 576, 60, true, 1024, 576, 60},
        {"Maker", "a/b", 1024, 576, 60, true, 1024, 576, 60},
        {"Maker", "a\\b", 1024, 576, 60, true, 1024, 576, 60},
        {".hidden", "Game", 1024, 576, 60, true, 1024, 576, 60},
        {"Maker", "..", 1024, 576, 60, true, 1024, 576, 60},
        {"Maker", "Game", 100000, 576, 60, false, 1024, 576, 60},
        {"Maker", "Game", 1280, 720, 2147483647, false, 1280, 720, 60},
        {"Maker.Co", "Game 2", 8192, 8192, 1000, false, 8192, 8192, 1000},
        {"Maker", "Game", 8193, 720, 1001, false, 1024, 576, 60},
        {"Maker", "Game", 1280, 8193, 30, false, 1024, 576, 30},
        {"Maker", "Game", 1, 1, 1, false, 1, 1, 1},
        {"Maker", "Game", 0, 720, 0, false, 1024, 576, 60},
        {"Maker", "Game", 1280, 0, 30, false, 1024, 576, 30},
        {"Maker", "Game", -1, -1, -1, false, 1024, 576, 60},
        {"Maker", "Game", 0, 0, -2147483647 - 1, false, 1024, 576, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.company) + " " + c.product + " " + std::to_string(c.width) + " x " +
                     std::to_string(c.height) + " " + std::to_string(c.fps));
        TestSupport::LogCapture log;
        Setting::Settings file = Filled();
        file.system.companyName = c.company;
        file.system.productName = c.product;
        file.system.window.size = {c.width, c.height};
        file.system.gameFps = c.fps;
        game_.Write("System/Preference.xml", Write(file));
        Setting::SettingManager settings;
        EXPECT_TRUE(IO::LoadSettings(settings));
        const bool nameOk = !c.refusedName;
        EXPECT_EQ(settings.system.companyName == c.company && settings.system.productName == c.product, nameOk);
        if (!nameOk) {
            // At least one of the two names ends up empty when a name is refused.
            EXPECT_TRUE(settings.system.companyName.empty() || settings.system.productName.empty());
            EXPECT_NE(log.Find("SettingManager: ").find("refused"), std::string::npos);
        }
        EXPECT_EQ(settings.system.window.size.width, c.readWidth);
        EXPECT_EQ(settings.system.window.size.height, c.readHeight);
        EXPECT_EQ(settings.system.gameFps, c.readFps);
        const bool sizeRefused = c.readWidth != c.width || c.readHeight != c.height;
        // A line about the window size appears exactly when the size was replaced, and a GameFps
        // line exactly when the rate was.
        EXPECT_EQ(log.Find("SettingManager: window size").empty(), !sizeRefused);
        EXPECT_EQ(log.Find("SettingManager: GameFps").empty(), c.readFps == c.fps);
        EXPECT_EQ(settings.special.memorySelectColor, 0xC0FFEEu) << "the rest is read as it stands";
        const std::string line = log.Find("SettingManager: ");
        // Whichever line was logged must name the settings file.
        if (!line.empty()) { EXPECT_NE(line.find("Preference.xml"), std::string::npos) << line; }
    }
}

// Without a file every number defaults to 0, but the window size and frame rate every reader
// takes are still usable ones.
TEST_F(SettingManagerTest, MissingFileKeepsDefaultsWithAUsableWindowAndFrameRate)
{
    TestSupport::LogCapture log;
    Setting::SettingManager settings;
    EXPECT_FALSE(IO::LoadSettings(settings));
    EXPECT_EQ(settings.system.gameFps, 60);
    EXPECT_EQ(settings.system.window.size.width, 1024);
    EXPECT_EQ(settings.system.window.size.height, 576);
    EXPECT_EQ(settings.system.version, 0);
    EXPECT_EQ(settings.history.wordFont.withShadow, 1);
    // Without a file, the size is still 0 x 0 when it is checked, so it is refused and logged like
    // a bad size read from a file.
    EXPECT_FALSE(log.Find("SettingManager: window size 0 x 0 refused").empty());
}

TEST(SampleGame, SettingsGeneratedByTheBuildAreReadBack)
{
    std::string path = std::string(ZANDREL_BINARY_DIR) + "/game/System/Preference.xml";
    std::string text;
    // ReadDiskFile takes the path in the form ToWindowsPath gives.
    ASSERT_TRUE(IO::ReadDiskFile(IO::ToWindowsPath(path), text)) << path;
    Setting::Settings s;
    ASSERT_NO_THROW(Setting::ReadSettings(text, s));
    EXPECT_EQ(s.system.window.size.width, 1024);
    EXPECT_EQ(s.system.window.size.height, 576);
    EXPECT_EQ(s.system.gameFps, 60);
    EXPECT_FALSE(s.system.window.title.empty());
    EXPECT_EQ(s.system.defaultFont.Name, "メイリオ");
    // The build's file must provide both a dialogue window and a history window.
    EXPECT_NE(s.textBox.FindFirst("dialogue"), nullptr);
    EXPECT_NE(s.textBox.FindFirst("history"), nullptr);
}

}  // namespace

namespace {

TEST(SettingGroups, LayerAnchors)
{
    Setting::Settings s = Filled();
    // Layers 0 to 19 map to the first twenty anchors Filled set, so x = layer*10-50 and y =
    // layer*3.
    for (int layer = 0; layer < 20; ++layer) {
        EXPECT_EQ(s.position.AnchorOfLayer(layer).x, layer * 10 - 50) << layer;
        EXPECT_EQ(s.position.AnchorOfLayer(layer).y, layer * 3) << layer;
    }
    EXPECT_EQ(s.position.AnchorOfLayer(21).x, 150) << "the 21st anchor";
    // Layer 20 and any layer outside the mapped range give a zero anchor.
    for (int layer : {20, 22, -1}) {
        EXPECT_EQ(s.position.AnchorOfLayer(layer).x, 0) << layer;
        EXPECT_EQ(s.position.AnchorOfLayer(layer).y, 0) << layer;
    }
}

TEST(SettingGroups, MusicAndMessageWindowEntries)
{
    Setting::Settings s;
    // The duplicate BGM06 entry and the lower-case bgm16 show that Find returns the first match
    // and compares names with their case.
    s.bgm.bgm = {{"BGM06", 0, 0}, {"BGM06", 1, 1}, {"bgm16", 0, 5}};
    ASSERT_NE(s.bgm.Find("BGM06"), nullptr);
    EXPECT_EQ(s.bgm.Find("BGM06")->loopEnd, 0u) << "the first entry of a name counts";
    EXPECT_EQ(s.bgm.Find("BGM16"), nullptr) << "names are compared with their case";

    Setting::TextBoxSetting::TextBox a, b, c;
    a.type = "dialogue";
    a.object = "first";
    b.type = "monologue";
    c.type = "dialogue";
    c.object = "last";
    s.textBox.textBox = {a, b, c};
    // FindFirst and FindLast return the first and last window of a type. The match is
    // case-sensitive, so Dialogue finds nothing.
    EXPECT_EQ(s.textBox.FindFirst("dialogue")->object, "first");
    EXPECT_EQ(s.textBox.FindLast("dialogue")->object, "last");
    EXPECT_EQ(s.textBox.FindFirst("Dialogue"), nullptr);
}

TEST(SettingGroups, PlaceCaptionLayoutByCodePageBytes)
{
    Setting::PlaceSetting place;
    place.object05 = "P05";
    place.object10 = "P10";
    place.object15 = "P15";
    // The layout is chosen by the name's length in code-page bytes: up to 10 bytes gives object05,
    // 11 to 20 gives object10, and more gives object15. An empty name gives an empty layout.
    // Full-width kana take 2 bytes each and half-width kana 1, so あいうえおa is 11 bytes and takes
    // P10.
    std::pair<const char*, const char*> cases[] = {
        {"あいうえお", "P05"},                      // 10 bytes
        {"あいうえおa", "P10"},                     // 11
        {"ｱｲｳｴｵｶｷｸｹｺ", "P05"},                      // half-width katakana: 10 bytes
        {"あいうえおかきくけこ", "P10"},            // 20
        {"あいうえおかきくけこa", "P15"},           // 21
        {"", ""},
    };
    for (auto [name, layout] : cases) EXPECT_EQ(place.LayoutFor(name), layout) << name;
}

}  // namespace
