// Writes the settings file of the sample game (System/Preference.xml) with the engine's own
// record classes and writer.

#include <iterator>
#include <sstream>

#include "Generator.h"
#include "SampleCharacters.h"
#include "SampleSettings.h"

namespace Sample {
namespace {

// Font fills a SettingFont field by field; withShadow and withLine default to 1, so every font
// built in this file has a shadow and an outline unless a caller passes 0 for them.
Setting::SettingFont Font(const char* face, int size, std::uint32_t fore, std::uint32_t shadow, std::uint32_t line,
                          int withShadow = 1, int withLine = 1)
{
    Setting::SettingFont font;
    font.Name = face;
    font.size = size;
    font.foreColor = fore;
    font.shadowColor = shadow;
    font.lineColor = line;
    font.withShadow = withShadow;
    font.withLine = withLine;
    return font;
}

Setting::SettingPoint Point(int x, int y) { return Setting::SettingPoint{x, y}; }

// Every box built here shares the same 22-point text font, 20-point name font and icon point (984,
// 520), so only the type, layout object, slide flag, icon file and the two text positions tell the
// boxes apart.
Setting::TextBoxSetting::TextBox Box(const char* type, const char* layout, int slide, const char* icon,
                                     Setting::SettingPoint text, Setting::SettingPoint name)
{
    Setting::TextBoxSetting::TextBox box;
    box.type = type;
    box.font = Font("メイリオ", 22, 0xFFFFFF, 0x000000, 0x303050);
    box.textPosition = text;
    box.nameFont = Font("メイリオ", 20, 0xFFE0A0, 0x000000, 0x000000);
    box.namePosition = name;
    box.object = layout;
    box.isSlide = slide;
    box.iconFile = icon;
    box.iconPosition = Point(984, 520);
    return box;
}

}  // namespace

// Builds the whole settings record by value, filling each group in turn; pack is the only input
// and lands in system.pack, and the settings step below passes nothing, so the written file gets
// pack 0.
Setting::Settings SampleSettings(int pack)
{
    Setting::Settings s;
    auto& sys = s.system;
    sys.window.size = Setting::SettingSize{1024, 576};
    sys.window.title = "Zandrel サンプルゲーム";
    sys.companyName = "Zandrel";
    sys.productName = "SampleGame";
    sys.version = 100;
    sys.diskName = "";
    sys.autoMode = "AutoMode";
    sys.skipMode = "SkipMode";
    sys.jumpMode = "JumpMode";
    // 160 x 90 keeps the window's shape: 1024 / 160 and 576 / 90 are both 6.4.
    sys.save.thumnailSize = Setting::SettingSize{160, 90};
    sys.gameHeroineName = 0;
    sys.gameFps = 60;
    sys.cursorArrow = "cursor_arrow.png";
    sys.cursorHand = "cursor_hand.png";
    sys.cursorIBeam = "cursor_ibeam.png";
    // Pages begin at a speaker line or at a monologue tag: both are marked read.
    sys.alreadyReadTextDelimiter = "page,wait,monologue";
    sys.startSceneName = "LogoScene";
    sys.startScriptFile = "start";
    sys.pack = pack;
    sys.debugWindow = 0;
    sys.saveDataCrypt = 0;
    sys.gameDataCrypt = 0;
    sys.cgClick = "CGClick";
    sys.screenExchangeSe = "SE_exchange";
    sys.saveLoadSe = "SE_click";
    sys.defaultFont = Font("メイリオ", 22, 0xFFFFFF, 0x000000, 0x000000);

    auto& pos = s.position;
    pos.backgroundLower = Point(0, 0);
    pos.backgroundUpper = Point(0, 0);
    pos.effectLower = Point(0, 0);
    // The character points mirror about characterCenter's x of 312: left and right sit 200 to
    // either side, the centre pair 100, and the two off-screen points 512 (312 - 512 = -200, 312 +
    // 512 = 824); the four numbered slots run from 62 in steps of 200.
    pos.characterLeftOut = Point(-200, 0);
    pos.characterRightOut = Point(824, 0);
    pos.characterLeft = Point(112, 0);
    pos.characterRight = Point(512, 0);
    pos.characterCenterLeft = Point(212, 0);
    pos.characterCenterRight = Point(412, 0);
    pos.characterCenter = Point(312, 0);
    pos.character01 = Point(62, 0);
    pos.character02 = Point(262, 0);
    pos.character03 = Point(462, 0);
    pos.character04 = Point(662, 0);
    pos.eventLower = Point(0, 0);
    pos.eventUpper = Point(0, 0);
    pos.effectUpper = Point(0, 0);
    // The face layers and the face effect share one point, so they stack exactly on each other.
    pos.faceLower = Point(24, 420);
    pos.faceUpper = Point(24, 420);
    pos.effectFace = Point(24, 420);
    pos.mostfront = Point(0, 0);

    s.select.font = Font("メイリオ", 22, 0xFFFFFF, 0x000000, 0x000000);

    auto& tips = s.tips;
    tips.object = "TipsBox";
    tips.wordFont = Font("メイリオ", 24, 0xFFF0C0, 0x000000, 0x202020);
    tips.wordPoint = Point(40, 30);
    tips.explainFont = Font("メイリオ", 18, 0xFFFFFF, 0x000000, 0x202020);
    tips.explainPoint = Point(40, 80);
    tips.openSEFile = "SE_open";
    tips.closeSEFile = "SE_close";
    tips.textBoxColor = 0x80C0FF;

    auto& dialog = s.dialog;
    dialog.object = "Dialog";
    dialog.position = Point(304, 216);  // inside the dialog panel of the sample layout
    dialog.font = Font("メイリオ", 22, 0xFFFFFF, 0x000000, 0x000000);
    dialog.messages.end = "ゲームを終了しますか？";
    dialog.messages.save = "セーブしますか？";
    dialog.messages.title = "タイトルに戻りますか？";
    dialog.messages.load = "ロードしますか？";
    dialog.messages.configSave = "設定を保存しますか？";
    dialog.messages.configReset = "設定を初期状態に戻しますか？";
    // The doubled backslash puts a backslash followed by the letter n into the message, not a
    // newline character.
    dialog.messages.overWrite = "上書きしますか？\\nこのデータは失われます。";
    dialog.se = "SE_click";

    s.voice.mouseThresholdLow = 2000;
    s.voice.mouseThresholdHigh = 9000;
    // The names the configuration screen shows for the voice switches.
    s.voice.characterVoiceName.assign(std::begin(VoiceCharacters), std::end(VoiceCharacters));

    // Builds one music entry from its name and two loop points; the names must match the files the
    // sound step writes to Resource/Sound/BGM (BGM06, BGM16 and BGM_ending).
    auto bgm = [](const char* name, std::uint32_t start, std::uint32_t end) {
        Setting::BgmSetting::Bgm entry;
        entry.name = name;
        entry.loopStart = start;
        entry.loopEnd = end;
        return entry;
    };
    s.bgm.bgm = {bgm("BGM06", 0, 0), bgm("BGM16", 0, 0), bgm("BGM_ending", 0, 441000)};

    // The two monologue types pass 0 for slide where their dialogue twins pass 1; the history box
    // and both memory boxes pass an empty icon file.
    s.textBox.textBox = {
        // The text under the name plate of the window's frame, the name on the plate.
        Box("dialogue", "TextBoxDialogue", 1, "TextBoxIcon", Point(180, 462), Point(166, 427)),
        Box("monologue", "TextBoxMonologue", 0, "TextBoxIcon", Point(180, 462), Point(166, 427)),
        Box("history", "HistoryBox", 0, "", Point(120, 80), Point(60, 80)),
        Box("memory_dialogue", "TextBoxMemory", 1, "", Point(180, 462), Point(166, 427)),
        Box("memory_monologue", "TextBoxMemory", 0, "", Point(180, 462), Point(166, 427)),
    };

    auto& place = s.place;
    place.font = Font("メイリオ", 20, 0xFFFFFF, 0x000000, 0x000000);
    place.textPosition = Point(16, 8);
    // The three layout names match the Place05, Place10 and Place15 layouts that the text windows
    // step writes.
    place.object05 = "Place05";
    place.object10 = "Place10";
    place.object15 = "Place15";

    s.history.nameFont = Font("メイリオ", 20, 0xFFE0A0, 0x000000, 0x000000);
    s.history.wordFont = Font("メイリオ", 20, 0xFFFFFF, 0x000000, 0x303050);

    // The effect names here and in the dialog and tips groups are files the sound step writes
    // under Resource/Sound/SE.
    s.skinship.object = "Skinship";
    s.skinship.startSe = "SE_open";
    s.skinship.clickSe = "SE_click";

    s.special.memoryNameFont = Font("メイリオ", 22, 0xFFFFFF, 0x000000, 0x000000);
    s.special.memoryExplainFont = Font("メイリオ", 18, 0xFFFFFF, 0x000000, 0x000000);
    s.special.memorySelectColor = 0xFFC040;
    s.special.voiceInformationFont = Font("メイリオ", 18, 0xFFFFFF, 0x000000, 0x000000);
    // The information screen's pages (reserved example addresses).
    s.special.links = {{"sp_information_HXR", "https://www.example.com/zandrel/"},
                       {"sp_information_Merovan", "https://www.example.com/merovan/"},
                       {"sp_information_Sablecrest", "https://www.example.com/sablecrest/"},
                       {"sp_information_Quennet", "https://www.example.net/quennet/"},
                       {"sp_information_Brindlow", "https://www.example.org/brindlow/"}};
    return s;
}

}  // namespace Sample

// Serialises the settings into a string first, so WriteFile receives the whole XML in one call;
// the file goes to the program folder, not the resource folder.
SAMPLE_STEP(10, "settings")
{
    std::ostringstream xml;
    Setting::WriteSettings(Sample::SampleSettings(), xml);
    game.WriteFile(game.ProgramFolder() / "Preference.xml", xml.str());
}
