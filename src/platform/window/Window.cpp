#include "platform/window/Window.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>
#include <chrono>
#include <cstdlib>

#include "log/Log.h"
#include "platform/system/OwnEnvironment.h"
#include "platform/system/Termination.h"
#include "platform/window/SDLWindow.h"

namespace Platform {
namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    bool quit = false;
    int exitCode = 0;

    // Input-method state: composition under way, and an empty composition seen that has not
    // been followed by the confirmed text yet.
    bool composing = false;
    bool endPending = false;
    Composition composition;
    // Scan code of the last key pressed, handed to the character it produces.
    std::uint32_t lastKeyScan = 0;
    // Where the input method's candidate list goes; told to the system when it changes.
    ClientRect textInputRect;
    bool textInputRectSet = false;

    std::string createError;  // why the last Create failed
    std::string noDisplayFor;  // the displays named when the last Create found none reachable
    // The client area's size as the window system really has it (see RefreshClientSize).
    int clientWidth = 0;
    int clientHeight = 0;

    std::map<int, Internal::EventObserver> observers;
    int nextObserverId = 1;
};

WindowState& State()
{
    static WindowState state;
    return state;
}

// SDL takes a size it asked the window manager for as granted: after a switch to full screen it
// reports the display's size even when the manager kept the window as it was, and a size the
// manager grants later is then no change to it. On X the size is asked of the server once per
// change SDL reports (one round trip each), and taken from the server's own resize notices.
void RefreshClientSize()
{
    WindowState& s = State();
    if (s.window == nullptr) return;
    SDL_GL_GetDrawableSize(s.window, &s.clientWidth, &s.clientHeight);
    int width = 0, height = 0;
    if (Internal::QueryServerClientSize(s.window, width, height)) {
        s.clientWidth = width;
        s.clientHeight = height;
    }
}

// Messages posted by the program; another thread may post.
struct PostedQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WindowMessage> messages;
};

PostedQueue& Posted()
{
    static PostedQueue queue;
    return queue;
}

Uint32 WakeEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

bool HeadlessDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return true;
    const std::string name = driver;
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names the driver in use.
bool DriverAskedFor(const char* driver)
{
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver == nullptr || wanted == nullptr) return false;
    const std::string list = wanted;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        if (SDL_strcasecmp(list.substr(begin, end - begin).c_str(), driver) == 0) return true;
        begin = end + 1;
    }
    return false;
}

// Virtual-key codes of the keys the engine may see as window messages.
std::uint32_t VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<std::uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<std::uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + static_cast<std::uint32_t>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + static_cast<std::uint32_t>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

// Control characters that a key press produces as a character message of its own.
std::uint32_t ControlCharacter(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

// Splits UTF-8 text into (code point, bytes of that character). Bad bytes become U+FFFD.
std::vector<std::pair<std::uint32_t, std::string>> Characters(const char* text)
{
    std::vector<std::pair<std::uint32_t, std::string>> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        std::uint32_t cp = 0xFFFD;
        int length = 1;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            length = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            length = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            length = 4;
        }
        bool valid = true;
        if (length > 1) {
            cp = *p & (0x7F >> length);
            for (int i = 1; i < length; ++i) {
                if ((p[i] & 0xC0) != 0x80) { valid = false; length = i; break; }
                cp = (cp << 6) | (p[i] & 0x3F);
            }
        } else if (*p >= 0x80) {
            valid = false;
        }
        if (!valid) cp = 0xFFFD;
        out.emplace_back(cp, valid ? std::string(reinterpret_cast<const char*>(p), length) : "\xEF\xBF\xBD");
        p += length;
    }
    return out;
}

WindowMessage Message(std::uint32_t id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0)
{
    WindowMessage m;
    m.message = id;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

void SendCharacters(const char* text, std::uint32_t scan, const MainWindow::Dispatch& dispatch)
{
    for (auto& [cp, bytes] : Characters(text)) {
        // Characters beyond ASCII come from an input method or a compose sequence; like the
        // characters an input method produces they carry no scan code.
        const std::uint32_t keyScan = cp < 0x80 ? scan : 0;
        WindowMessage m = Message(WM_CHAR, cp, static_cast<std::intptr_t>(1u | (keyScan << 16)));
        m.text = std::move(bytes);
        dispatch(m);
    }
}

void EndComposition(const char* result, const MainWindow::Dispatch& dispatch)
{
    WindowState& s = State();
    WindowMessage m = Message(WM_IME_COMPOSITION, 0, result != nullptr ? GCS_RESULTSTR : GCS_COMPSTR);
    if (result != nullptr) m.text = result;
    s.composing = false;
    s.endPending = false;
    s.composition = Composition{};
    dispatch(m);
    dispatch(Message(WM_IME_ENDCOMPOSITION));
    // The confirmed text also arrives as characters, marked as coming from the input method.
    if (result != nullptr) SendCharacters(result, 0, dispatch);
}

void Translate(const SDL_Event& e, const MainWindow::Dispatch& dispatch)
{
    WindowState& s = State();
    switch (e.type) {
    case SDL_QUIT:
        // A request from outside (a termination signal): end the loop; the owner shuts down.
        MainWindow::PostQuitMessage(0);
        return;
    case SDL_WINDOWEVENT:
        if (s.window == nullptr || e.window.windowID != SDL_GetWindowID(s.window)) return;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: dispatch(Message(WM_CLOSE)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            dispatch(Message(WM_ACTIVATEAPP, 1));
            dispatch(Message(WM_SETFOCUS));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            dispatch(Message(WM_KILLFOCUS));
            dispatch(Message(WM_ACTIVATEAPP, 0));
            break;
        case SDL_WINDOWEVENT_EXPOSED: dispatch(Message(WM_PAINT)); break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: RefreshClientSize(); break;
        default: break;
        }
        return;
    case SDL_KEYDOWN: {
        const std::uint32_t scan = static_cast<std::uint32_t>(e.key.keysym.scancode) & 0xFF;
        s.lastKeyScan = scan;
        const std::uint32_t lParam = 1u | (scan << 16) | (e.key.repeat ? (1u << 30) : 0u);
        dispatch(Message(WM_KEYDOWN, VirtualKey(e.key.keysym.sym), static_cast<std::intptr_t>(lParam)));
        if (const std::uint32_t c = ControlCharacter(e.key.keysym.sym); c != 0 && !s.composing) {
            WindowMessage m = Message(WM_CHAR, c, static_cast<std::intptr_t>(lParam));
            m.text = std::string(1, static_cast<char>(c));
            dispatch(m);
        }
        return;
    }
    case SDL_KEYUP: {
        const std::uint32_t scan = static_cast<std::uint32_t>(e.key.keysym.scancode) & 0xFF;
        const std::uint32_t lParam = 1u | (scan << 16) | (1u << 30) | (1u << 31);
        dispatch(Message(WM_KEYUP, VirtualKey(e.key.keysym.sym), static_cast<std::intptr_t>(lParam)));
        return;
    }
    case SDL_TEXTEDITING:
        if (e.edit.text[0] != '\0') {
            s.composing = true;
            s.endPending = false;
            s.lastKeyScan = 0;
            s.composition = Composition{e.edit.text, e.edit.start, e.edit.length};
            WindowMessage m = Message(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
            m.text = e.edit.text;
            m.compositionStart = e.edit.start;
            m.compositionLength = e.edit.length;
            dispatch(m);
        } else if (s.composing) {
            // Either a cancel or the confirmed text follows; decided at the end of this batch.
            s.endPending = true;
        }
        return;
    case SDL_TEXTINPUT:
        if (s.composing) {
            EndComposition(e.text.text, dispatch);
        } else {
            SendCharacters(e.text.text, s.lastKeyScan, dispatch);
        }
        s.lastKeyScan = 0;
        return;
    default: return;
    }
}

// A tool window's own events: its close hides it, an expose puts its picture back; nothing
// else of it reaches the game.
void ConsumeToolWindowEvent(const SDL_Event& e)
{
    if (e.type != SDL_WINDOWEVENT) return;
    SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
    if (window == nullptr) return;
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) SDL_HideWindow(window);
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window);
}

bool NextPosted(WindowMessage& out)
{
    PostedQueue& q = Posted();
    std::lock_guard lock(q.mutex);
    if (q.messages.empty()) return false;
    out = std::move(q.messages.front());
    q.messages.pop_front();
    return true;
}

bool EventsReady() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

void Pump(const MainWindow::Dispatch& dispatch)
{
    WindowState& s = State();
    if (TerminationRequested()) MainWindow::PostQuitMessage(0);
    while (!s.quit) {
        WindowMessage posted;
        if (NextPosted(posted)) {
            if (posted.message == WM_QUIT) {
                s.quit = true;
                s.exitCode = static_cast<int>(posted.wParam);
                break;
            }
            dispatch(posted);
            continue;
        }
        SDL_Event e;
        if (!EventsReady() || SDL_PollEvent(&e) == 0) break;
        if (e.type == WakeEventType()) continue;
        // What a window that is gone (a message box just closed) left queued reaches no one.
        const std::uint32_t windowId = Internal::EventWindowId(e);
        if (windowId != 0 && SDL_GetWindowFromID(windowId) == nullptr) continue;
        if (Internal::IsToolWindow(windowId)) {
            ConsumeToolWindowEvent(e);
            continue;
        }
        if (e.type == SDL_SYSWMEVENT) {
            int width = 0, height = 0;
            if (Internal::ServerResize(e, s.window, width, height)) {
                s.clientWidth = width;
                s.clientHeight = height;
            }
            continue;
        }
        // Copy: an observer may remove itself.
        const auto observers = s.observers;
        for (const auto& [id, observer] : observers) observer(e);
        Translate(e, dispatch);
    }
    if (s.endPending) EndComposition(nullptr, dispatch);
}

void WaitForEvent(std::uint32_t milliseconds)
{
    PostedQueue& q = Posted();
    if (EventsReady() && !HeadlessDriver()) {
        {
            std::lock_guard lock(q.mutex);
            if (!q.messages.empty()) return;
        }
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF)));
        return;
    }
    // Headless backends have no event source to wait on: wait for a posted message or the time.
    std::unique_lock lock(q.mutex);
    q.wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !q.messages.empty(); });
}

}  // namespace

void Internal::PrepareGlDriver()
{
    // Mesa's software rasterizer (llvmpipe) draws with a pool of threads. On the calling thread
    // alone the full-screen effects (rain, rain with sparkles, the mask transition) miss frames
    // at 60 a second; two threads keep them while a page's reveal, whose frames are small, costs
    // the least CPU of the settings that do (bench/peer/README.md has the figures). The player's
    // own LP_NUM_THREADS stands.
    SetOwnEnvironmentVariable("LP_NUM_THREADS", "2", false);
}

bool MainWindow::Create(std::string_view title, int clientWidth, int clientHeight)
{
    WindowState& s = State();
    if (s.window != nullptr) return true;
    Internal::PrepareGlDriver();
    Internal::InstallXErrorHandler();
    // The program decides itself when to end: a window close goes to the game first.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click on the game in the background is a click on the game: SDL would drop the press that
    // comes right after the focus (a window manager that raises on click sends both at once),
    // leaving the player's first click only lighting the button under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    s.createError.clear();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        s.createError = std::string("video could not be started: ") + SDL_GetError() + " (" + Internal::CheckDisplays().why + ")";
        return false;
    }
    // Without a display SDL falls back to a backend that draws nowhere: the game would run
    // unseen for ever. Such a backend serves only when it was asked for (tests, tools). SDL
    // keeps no word of why the display failed: the display is asked for it. One that answers
    // now refused SDL for a moment only (an X server resetting as its last client left): SDL
    // tries once more.
    if (HeadlessDriver() && !DriverAskedFor(SDL_GetCurrentVideoDriver())) {
        const Internal::DisplayCheck check = Internal::CheckDisplays();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        bool started = false;
        if (check.answers) {
            Logging::Write("Window: " + check.why + "; video is started once more\n");
            started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
            if (started && HeadlessDriver()) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
                started = false;
            }
        }
        if (!started) {
            s.createError = "no display to open a window on: " + check.why;
            s.noDisplayFor = Internal::NamedDisplays();
            return false;
        }
    }
    s.noDisplayFor.clear();
    const std::string name(title);
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    s.window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                clientHeight, flags);
    if (s.window == nullptr) {
        s.createError = std::string("the window could not be created: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_SetWindowResizable(s.window, SDL_FALSE);
    // The server's resize notices (X): the only word of a size the window manager grants late.
    if (VideoDriver() == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    RefreshClientSize();
    s.quit = false;
    s.exitCode = 0;
    s.composing = false;
    s.endPending = false;
    s.composition = Composition{};
    s.lastKeyScan = 0;
    s.textInputRectSet = false;
    WakeEventType();
    SDL_StartTextInput();
    return true;
}

void MainWindow::Destroy()
{
    WindowState& s = State();
    if (s.window == nullptr) return;
    SDL_StopTextInput();
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    {
        // Messages posted to the window go with it.
        PostedQueue& q = Posted();
        std::lock_guard lock(q.mutex);
        q.messages.clear();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool MainWindow::Exists() { return State().window != nullptr; }

std::string MainWindow::CreateError() { return State().createError; }

std::string Internal::NamedDisplays()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return std::string(x != nullptr ? "DISPLAY=" : "") + (x != nullptr ? x : "") + "\n" +
           (wayland != nullptr ? "WAYLAND_DISPLAY=" : "") + (wayland != nullptr ? wayland : "");
}

bool Internal::NoDisplayFound()
{
    const WindowState& s = State();
    return !s.noDisplayFor.empty() && s.noDisplayFor == NamedDisplays();
}

void MainWindow::Show()
{
    if (SDL_Window* w = State().window) {
        SDL_ShowWindow(w);
        SDL_RaiseWindow(w);
    }
}

void MainWindow::CentreAtClientSize(int clientWidth, int clientHeight)
{
    WindowState& s = State();
    if (s.window == nullptr || clientWidth <= 0 || clientHeight <= 0) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(s.window));
    SDL_SetWindowSize(s.window, clientWidth, clientHeight);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    RefreshClientSize();
}

void MainWindow::SetTitle(std::string_view title)
{
    if (SDL_Window* w = State().window) SDL_SetWindowTitle(w, std::string(title).c_str());
}

bool MainWindow::GetClientSize(int& width, int& height)
{
    SDL_Window* w = State().window;
    if (w == nullptr) return false;
    SDL_GetWindowSize(w, &width, &height);
    return true;
}

bool MainWindow::GetPosition(int& x, int& y)
{
    SDL_Window* w = State().window;
    if (w == nullptr) return false;
    SDL_GetWindowPosition(w, &x, &y);
    return true;
}

std::string MainWindow::VideoDriver()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver != nullptr ? driver : "";
}

void MainWindow::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    PostedQueue& q = Posted();
    {
        std::lock_guard lock(q.mutex);
        q.messages.push_back(Message(message, wParam, lParam));
    }
    q.wake.notify_all();
    if (EventsReady()) {
        // Wakes a loop waiting on the window system.
        SDL_Event e{};
        e.type = WakeEventType();
        SDL_PushEvent(&e);
    }
}

void MainWindow::PostQuitMessage(int exitCode)
{
    WindowState& s = State();
    s.quit = true;
    s.exitCode = exitCode;
}

int MainWindow::RunMessageLoop(const Dispatch& dispatch, const Idle& idle)
{
    WindowState& s = State();
    s.quit = false;
    while (true) {
        Pump(dispatch);
        if (s.quit) break;
        const std::uint32_t wait = idle ? idle() : 0;
        if (s.quit) break;
        if (wait > 0) WaitForEvent(wait);
    }
    s.quit = false;
    return s.exitCode;
}

void MainWindow::PumpMessages(const Dispatch& dispatch)
{
    State().quit = false;
    Pump(dispatch);
}

Composition MainWindow::CurrentComposition() { return State().composition; }

void MainWindow::EnableTextInput(bool enabled)
{
    if (State().window == nullptr) return;
    if (enabled) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void MainWindow::SetTextInputRect(const ClientRect& rect)
{
    WindowState& s = State();
    if (s.textInputRectSet && s.textInputRect == rect) return;
    s.textInputRect = rect;
    s.textInputRectSet = s.window != nullptr;
    if (s.window == nullptr) return;
    SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
    SDL_SetTextInputRect(&area);
}

ClientRect MainWindow::TextInputRect() { return State().textInputRect; }

namespace Internal {

SDL_Window* MainSDLWindow() { return State().window; }

void GetDrawableSize(SDL_Window* window, int& width, int& height)
{
    WindowState& s = State();
    if (window != nullptr && window == s.window) {
        width = s.clientWidth;
        height = s.clientHeight;
        return;
    }
    SDL_GL_GetDrawableSize(window, &width, &height);
}

std::uint32_t EventWindowId(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE: case SDL_DROPTEXT: case SDL_DROPBEGIN: case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
    }
}

int AddEventObserver(EventObserver observer)
{
    WindowState& s = State();
    const int id = s.nextObserverId++;
    s.observers.emplace(id, std::move(observer));
    return id;
}

void RemoveEventObserver(int id) { State().observers.erase(id); }

}  // namespace Internal
}  // namespace Platform
