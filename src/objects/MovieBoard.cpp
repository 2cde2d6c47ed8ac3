#include "objects/MovieBoard.h"

#include <mutex>

#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"

namespace Objects {

MovieBoard::~MovieBoard() { Finalize(); }

void MovieBoard::Open(const std::string& path)
{
    if (path.empty()) return;
    Finalize();  // a second movie replaces the first
    renderer.lock = &lock;
    const std::string file = path + std::string(MovieExtension);
    // The player opens the file itself, so it needs the disk's own name. A name that matches no
    // file is handed over as it is: the player logs it and the writer reports the movie finished.
    const std::string disk = IO::ResolveDiskPath(file);
    if (!renderer.Open(Drawing::DirectXGraphics::Device(), disk.empty() ? file : disk)) return;

    const MovieWriter* writer = renderer.writerFilter;
    if (writer == nullptr || !writer->texture) return;
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    const auto* settings = Setting::SettingManager::GetInstance();
    if (boards == nullptr || settings == nullptr) return;
    // Stretched over the whole window whatever the movie's own size.
    const int width = settings->system.window.size.width;
    const int height = settings->system.window.size.height;
    board = boards->CreateBoardFromD3DTexture(width, height, width, height, writer->texture);
    if (board == nullptr) return;
    board->vertex->width = width;
    board->vertex->height = height;
    board->vertex->alpha = 255;
    renderer.basicAudio->SetVolume(-10000);
}

void MovieBoard::Finalize()
{
    if (board == nullptr) return;
    // Not under `lock`: closing joins the decode thread, which may be waiting for it.
    renderer.Close();
    ReleaseBoard(board);
}

void MovieBoard::Update()
{
    if (board == nullptr || loop == 0) return;
    if (renderer.mediaControl == nullptr || renderer.mediaPosition == nullptr) return;
    const double position = renderer.mediaPosition->GetCurrentPosition();
    const double stop = renderer.mediaPosition->GetStopTime();
    if (stop <= position) renderer.mediaPosition->SetCurrentPosition(0.0);
}

void MovieBoard::Draw()
{
    if (board == nullptr) return;
    std::lock_guard<MovieLock> hold(lock);
    board->Draw(nullptr);
}

}  // namespace Objects
