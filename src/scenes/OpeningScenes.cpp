/*
 * Runs the opening screens and the shared movie screen. LogoScene plays the logo movie and hands
 * over to FictionScene. FictionScene fades a notice in, holds it and fades it out, then creates a
 * MovieScene with the opening movie and TitleScene after it. MovieScene plays its named movie,
 * then replaces itself with nextScene or returns to its caller. Every hand-over first checks
 * IsCurrent, so of a click, a key and the movie's end, only the first acts.
 */
#include "scenes/OpeningScenes.h"

#include <mutex>
#include <optional>

#include "audio/SoundManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "platform/system/Clock.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"

namespace Scenes {
namespace {

// Without a file manager the folder is empty, and the file name is used as it stands.
std::string Folder(int kind)
{
    const IO::FileManager* files = IO::FileManager::GetInstance();
    return files != nullptr ? files->GetPath(kind) : std::string();
}

}  // namespace

bool IsCurrent(const Scene* scene)
{
    const SceneManager* manager = SceneManager::GetInstance();
    return manager != nullptr && manager->current == scene;
}

// Logo ------------------------------------------------------------------------------------------

void LogoScene::Initialize()
{
    SetupCamera();
    movie.Open(Folder(IO::FileManager::Movie) + MovieName);
    movie.visible = 1;
    if (movie.board != nullptr) {
        movie.loop = 0;
        if (movie.renderer.mediaControl != nullptr) movie.renderer.mediaControl->Run();
    }
}

void LogoScene::Update()
{
    layout.Update();
    movie.Update();
    // A logo that could not be opened counts as played: the game never waits on a black screen.
    const MovieWriter* writer = movie.renderer.writerFilter;
    if (movie.board == nullptr || writer == nullptr || writer->EndOfStreamDelivered()) MoveOn();
}

void LogoScene::OnLeftButtonUp(Input::Point&) { MoveOn(); }

void LogoScene::OnKeyUp(int keyCode)
{
    if (keyCode == SkipKey) MoveOn();
}

void LogoScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    movie.Draw();
}

void LogoScene::MoveOn()
{
    // Clicks, SkipKey and the end of the movie all call this; only while this scene is current
    // does it create and swap in the FictionScene.
    if (!IsCurrent(this)) return;
    SceneManager* manager = SceneManager::GetInstance();
    manager->ReplaceScene(manager->CreateScene("FictionScene"), this);
}

void LogoScene::Finalize()
{
    Scene::Finalize();
    movie.Finalize();
}

ZANDREL_REGISTER_SCENE(LogoScene);

// Fiction notice ---------------------------------------------------------------------------------

void FictionScene::Initialize()
{
    SetupCamera();
    if (auto* boards = Drawing::TextureBoardManager::GetInstance())
        picture = boards->CreateBoardFromImage(Folder(IO::FileManager::Texture) + PictureFile);
    // Without the picture or its vertex nothing is set up here; Update then carries the alpha in
    // alpha_ alone.
    if (picture != nullptr && picture->vertex != nullptr) {
        picture->vertex->alpha = 0;
        // Drawn at this size whatever the window's.
        picture->vertex->width = 1024;
        picture->vertex->height = 576;
        picture->SetSourcePosition(0.0f, 0.0f);
    }
    phase = 0;
}

void FictionScene::Update()
{
    layout.Update();
    // Without the picture the notice still takes its time, unseen.
    int alpha = picture != nullptr && picture->vertex != nullptr ? picture->vertex->alpha : alpha_;
    switch (phase) {
    case 0:
        // Fade-in with Step 10 runs 0, 10, ... 240, 250. Since 250 is not below 246, it is clamped
        // to 255 and the hold starts. This keeps the value inside a byte for the cast at the end.
        if (alpha < 246) {
            alpha += Step;
        } else {
            alpha = 255;
            phase = 1;
            holdStart = Platform::timeGetTime();
        }
        break;
    case 1:
        // The subtraction is unsigned, so the elapsed time comes out right even if the millisecond
        // counter wraps between the two readings.
        if (static_cast<std::uint32_t>(Platform::timeGetTime() - holdStart) > HoldMilliseconds) phase = 2;
        break;
    default:
        // From 255 the fade-out runs 245, ... 15, 5; the next update sets 0 and hands over. From
        // 120, twelve steps reach 0 and the update after hands over.
        if (alpha > 9) {
            alpha -= Step;
            break;
        }
        alpha = 0;
        if (IsCurrent(this)) {
            SceneManager* manager = SceneManager::GetInstance();
            auto* next = dynamic_cast<MovieScene*>(manager->CreateScene("MovieScene"));
            // On the retry path holdStart is not reset. The hold is therefore already over on the
            // next update, and creation is tried again on the one after.
            if (next != nullptr) {
                next->movieName = MovieScene::OpeningMovie;
                next->nextScene = "TitleScene";
                manager->ReplaceScene(next, this);
            } else {
                // No movie screen: hold (invisible) and try again on the following updates.
                phase = 1;
            }
        }
        break;
    }
    alpha_ = alpha;
    if (picture != nullptr && picture->vertex != nullptr) picture->vertex->alpha = static_cast<std::uint8_t>(alpha);
}

void FictionScene::SkipToFadeOut()
{
    // This also applies from the hold or mid fade-in; the fade-out then starts from whatever alpha
    // has been reached.
    if (phase != 2) phase = 2;
}

void FictionScene::OnLeftButtonUp(Input::Point&) { SkipToFadeOut(); }

void FictionScene::OnKeyUp(int keyCode)
{
    if (keyCode == SkipKey) SkipToFadeOut();
}

void FictionScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    if (picture != nullptr) picture->Draw();
}

void FictionScene::Finalize()
{
    Scene::Finalize();
    // The board goes back to the manager, and the pointer is nulled so Render draws nothing
    // afterwards.
    if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(picture);
    picture = nullptr;
}

ZANDREL_REGISTER_SCENE(FictionScene);

// Movie -------------------------------------------------------------------------------------------

void MovieScene::Initialize()
{
    std::optional<Logging::Source> place;
    // The log place is built only when origin names a script line, and it lives until Initialize
    // returns.
    if (!origin.name.empty()) place.emplace(origin.name, origin.line);
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->Clear();
    SetupCamera();
    // The renderer is given the scene's own lock, the same one Render holds while drawing the
    // frame.
    renderer.lock = &lock;
    const std::string file = Folder(IO::FileManager::Movie) + movieName + std::string(MovieExtension);
    // The player opens the file itself: it needs the name as it stands on the disk.
    const std::string disk = IO::ResolveDiskPath(file);
    // If opening fails nothing else is set up: frame stays null, and Render draws only the layout.
    if (!renderer.Open(Drawing::DirectXGraphics::Device(), disk.empty() ? file : disk)) return;
    const MovieWriter* writer = renderer.writerFilter;
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    const auto* settings = Setting::SettingManager::GetInstance();
    if (writer != nullptr && writer->texture && boards != nullptr && settings != nullptr) {
        const int width = settings->system.window.size.width;
        const int height = settings->system.window.size.height;
        // The board wraps the writer's texture at the window size from the settings, and its
        // vertex is given that same size.
        frame = boards->CreateBoardFromD3DTexture(width, height, width, height, writer->texture);
        if (frame != nullptr && frame->vertex != nullptr) {
            frame->vertex->width = width;
            frame->vertex->height = height;
            frame->vertex->alpha = 255;
        }
    }
    if (renderer.basicAudio != nullptr) renderer.basicAudio->SetVolume(Volume);
    if (renderer.mediaControl != nullptr) renderer.mediaControl->Run();
}

void MovieScene::Update()
{
    // A movie that could not be opened ends as if it had played.
    const MovieWriter* writer = renderer.writerFilter;
    if (writer == nullptr || writer->EndOfStreamDelivered()) Finish();
}

void MovieScene::OnLeftButtonUp(Input::Point&) { Finish(); }

void MovieScene::OnKeyUp(int keyCode)
{
    if (keyCode == SkipKey) Finish();
}

void MovieScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    if (frame == nullptr) return;
    std::lock_guard<MovieLock> hold(lock);
    frame->Draw();
}

void MovieScene::Finish()
{
    // Only the current scene moves on. An empty nextScene returns to the caller; otherwise that
    // scene replaces this one.
    if (!IsCurrent(this)) return;
    SceneManager* manager = SceneManager::GetInstance();
    if (nextScene.empty()) manager->ReturnToCaller(this);
    else manager->ReplaceScene(manager->CreateScene(nextScene), this);
}

void MovieScene::Finalize()
{
    Scene::Finalize();
    // Closing joins the decode thread: not under the lock, which that thread may be waiting for.
    renderer.Close();
    if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(frame);
    frame = nullptr;
}

ZANDREL_REGISTER_SCENE(MovieScene);

}  // namespace Scenes
