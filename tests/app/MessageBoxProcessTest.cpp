// The real program on an X server (run under xvfb-run): the boxes it shows at start-up, closed by
// the player or by a termination request, and the displays it cannot reach.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/ZandrelApp.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"
#include "support/ProgramProcess.h"

// Last: Xlib's names (Window, None, Status) stand in the way of everything else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A generous bound: it only keeps a program that never ends from hanging the test; it measures
// nothing.
constexpr auto Patience = 60s;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The program's windows as the X server has them, and what the server sends a window when the
// player closes it.
class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) {}
    ~XServer()
    {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Open() const { return display_ != nullptr; }

    // The shown top-level window of process `pid`; 0 while there is none.
    ::Window ShownWindowOf(pid_t pid)
    {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return 0;
        ::Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success &&
                data != nullptr) {
                if (items == 1 && format == 32 && *reinterpret_cast<const unsigned long*>(data) == static_cast<unsigned long>(pid))
                    found = children[i];
                XFree(data);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // A key pressed and released in the window, after the focus a window manager would give it.
    void SendKey(::Window window, KeySym key)
    {
        XEvent focus{};
        focus.xfocus.type = FocusIn;
        focus.xfocus.display = display_;
        focus.xfocus.window = window;
        focus.xfocus.mode = NotifyNormal;
        focus.xfocus.detail = NotifyNonlinear;
        XSendEvent(display_, window, False, FocusChangeMask, &focus);
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = display_;
            e.xkey.window = window;
            e.xkey.root = DefaultRootWindow(display_);
            e.xkey.x = e.xkey.y = 1;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(display_, key);
            XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XFlush(display_);
    }

    // The window's close button (or Alt+F4) through a window manager: WM_DELETE_WINDOW.
    void SendClose(::Window window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display_;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
    }

private:
    Display* display_;
};

// Runs the program with its own runtime, data and temporary folders, its log on stderr.
class BoxProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(ZANDREL_PROGRAM)) << ZANDREL_PROGRAM;
        home = fs::temp_directory_path() / ("zandrel-box-" + std::to_string(::getpid()));
        fs::remove_all(home);
        for (const char* folder : {"run", "data", "tmp"}) fs::create_directories(home / folder);
        fs::permissions(home / "run", fs::perms::owner_all);
        env = TestSupport::EnvironmentWith({"XDG_RUNTIME_DIR=" + (home / "run").string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "TMPDIR=" + (home / "tmp").string(), "SDL_VIDEODRIVER=x11", "ZANDREL_LOG=1"});
    }
    void TearDown() override
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(home);
    }

    void Start(const fs::path& program)
    {
        pid = TestSupport::SpawnProgram(program, env, Errors().string());
        ASSERT_NE(pid, -1);
    }

    fs::path Errors() const { return home / "errors.txt"; }

    // Garbage where the player's save database is: the program keeps it aside and says so in a
    // box at start-up.
    fs::path DamageTheSaves()
    {
        Setting::Settings settings;
        Setting::ReadSettings(ReadText(fs::path(ZANDREL_PROGRAM).parent_path() / "Preference.xml"), settings);
        const fs::path folder = home / "data" / settings.system.companyName / settings.system.productName /
                                IO::FormatVersionFolder(settings.system.version);
        fs::create_directories(folder);
        std::ofstream(folder / "savedata.qved", std::ios::binary | std::ios::trunc) << std::string(4096, '\x5A');
        return folder;
    }

    // Whether the program wrote `text` to stderr while it kept running.
    bool WaitForOutput(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadText(Errors()).find(text) != std::string::npos) return true;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The exit status; -1 when the program did not end.
    int WaitForExit()
    {
        const int status = TestSupport::WaitForExit(pid, Patience);
        if (status != -1) pid = -1;
        return status;
    }

    fs::path home;
    std::vector<std::string> env;
    pid_t pid = -1;
};

// A start scene that names no screen: the box says so; a termination request while it is open
// ends the program with the failure status, the message on stderr.
TEST_F(BoxProgram, AnUnknownStartSceneBoxEndsOnATerminationRequest)
{
    // A copy of the program's folder with a settings file of its own, over the same resources.
    const fs::path system = fs::path(ZANDREL_PROGRAM).parent_path();
    const fs::path game = home / "game";
    fs::create_directories(game);
    fs::copy(system, game / "System", fs::copy_options::recursive);
    fs::create_directory_symlink(fs::canonical(system.parent_path() / "Resource"), game / "Resource");
    std::string settings = ReadText(game / "System" / "Preference.xml");
    const std::size_t open = settings.find("<StartSceneName>");
    const std::size_t close = settings.find("</StartSceneName>");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    settings.replace(open, close - open, "<StartSceneName>NoSuchScene");
    std::ofstream(game / "System" / "Preference.xml", std::ios::binary | std::ios::trunc) << settings;

    Start(game / "System" / "zandrel");
    ASSERT_TRUE(WaitForOutput("MessageBox: shown")) << ReadText(Errors());
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 1);
    const std::string said = ReadText(Errors());
    EXPECT_NE(said.find("MessageBox: closed by a termination request"), std::string::npos) << said;
    EXPECT_NE(said.find(CZandrelApp::NoStartSceneMessage), std::string::npos) << said;
    EXPECT_NE(said.find("StartSceneName \"NoSuchScene\""), std::string::npos) << said;
}

// A save database that cannot be used: the box tells the player where it was kept; a termination
// request while it is open ends the run through its usual shutdown, the new save database
// written and the damaged one kept, and the notice is not lost.
TEST_F(BoxProgram, TheDamagedSavesBoxEndsOnATerminationRequestAndTheRunEndsInOrder)
{
    const fs::path folder = DamageTheSaves();

    Start(ZANDREL_PROGRAM);
    ASSERT_TRUE(WaitForOutput("MessageBox: shown")) << ReadText(Errors());
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    const std::string said = ReadText(Errors());
    EXPECT_NE(said.find("MessageBox: closed by a termination request"), std::string::npos) << said;
    EXPECT_EQ(Occurrences(said, "セーブデータが壊れていたため"), 1u) << said;
    EXPECT_EQ(ReadText(folder / "savedata.qved").substr(0, 16), std::string("SQLite format 3\0", 16));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        kept += entry.path().filename().string().rfind("savedata.qved.damaged-", 0) == 0 && ReadText(entry.path()) == std::string(4096, '\x5A');
    EXPECT_EQ(kept, 1);
}

// The same notice closed by the player, each way a player closes it: it is on stderr once, as a
// termination request leaves it, and the run goes on.
TEST_F(BoxProgram, ANoticeThePlayerClosesIsOnStderrOnce)
{
    XServer x;
    ASSERT_TRUE(x.Open());
    const struct {
        const char* how;
        std::function<void(XServer&, ::Window)> close;
    } ways[] = {
        {"Return", [](XServer& server, ::Window box) { server.SendKey(box, XK_Return); }},
        {"Escape", [](XServer& server, ::Window box) { server.SendKey(box, XK_Escape); }},
        {"the close button", [](XServer& server, ::Window box) { server.SendClose(box); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        DamageTheSaves();
        Start(ZANDREL_PROGRAM);
        ASSERT_TRUE(WaitForOutput("MessageBox: shown")) << ReadText(Errors());
        ::Window box = 0;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while ((box = x.ShownWindowOf(pid)) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        ASSERT_NE(box, 0u);
        way.close(x, box);
        ASSERT_TRUE(WaitForOutput("MessageBox: closed by the player")) << ReadText(Errors());
        ::kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(), 0) << ReadText(Errors());
        const std::string said = ReadText(Errors());
        EXPECT_EQ(Occurrences(said, "セーブデータが壊れていたため"), 1u) << said;
    }
}

// A display that cannot be reached: SDL falls back to a driver that draws nowhere, where no box
// could ever be closed. The program says why on stderr, with the display's own reason, and ends
// with the failure status; no box is shown.
TEST_F(BoxProgram, ADisplayThatCannotBeReachedEndsTheProgramWithItsReason)
{
    const char* shown = std::getenv("DISPLAY");
    ASSERT_NE(shown, nullptr);
    // ":99" of ":99" or ":99.0".
    const std::string server = std::string(shown).substr(0, std::string(shown).find('.', std::string(shown).rfind(':')));
    const struct {
        const char* what;
        std::vector<std::string> set;
        std::vector<std::string> unset;
        const char* reason;
    } cases[] = {
        {"a screen the server lacks", {"DISPLAY=" + server + ".9"}, {"WAYLAND_DISPLAY="}, "the X server has no screen 9"},
        // xvfb-run's server takes only the clients of its authorization file.
        {"a server that needs authorization",
         {"DISPLAY=" + server, "HOME=" + home.string()},
         {"XAUTHORITY=", "WAYLAND_DISPLAY="},
         "the X server refused the connection (XAUTHORITY is not set)"},
        {"a Wayland display that is not there", {"WAYLAND_DISPLAY=zandrel-nowhere"}, {"DISPLAY="},
         "zandrel-nowhere: No such file or directory"},
    };
    const std::vector<std::string> base = env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SDL chooses its driver itself, as for a player.
        env.clear();
        for (const std::string& v : base) {
            bool drop = v.rfind("SDL_VIDEODRIVER=", 0) == 0;
            for (const std::string& name : c.unset) drop = drop || v.rfind(name, 0) == 0;
            for (const std::string& set : c.set) drop = drop || v.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
            if (!drop) env.push_back(v);
        }
        env.insert(env.end(), c.set.begin(), c.set.end());
        Start(ZANDREL_PROGRAM);
        EXPECT_EQ(WaitForExit(), 1);
        const std::string said = ReadText(Errors());
        EXPECT_NE(said.find(CZandrelApp::NoWindowMessage), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.find("MessageBox: shown"), std::string::npos) << said;
        // A program that did not end (a box waiting for ever) would hold the lock for the next.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    env = base;
}

}  // namespace
