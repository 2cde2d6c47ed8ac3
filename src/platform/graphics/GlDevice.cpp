// OpenGL 3.3 core backend of the drawing device.
//
// The device model has pixel centres on integer coordinates, row 0 at the top of every target
// and clip-space depth 0..1; GL has pixel centres on half-integers, row 0 at the bottom and
// depth -1..1. The vertex shader moves every vertex by half a pixel and remaps depth; drawing
// into a texture additionally flips y so that texture row 0 stays the top row (uploads, render
// targets and read-back then all agree without copies being flipped).
//
// A frame is recorded between two presents and carried out on the GL context only at Present,
// and only when it differs from the frame shown last: an unchanged screen costs no rasterizing
// and no swap. The record holds every call with its values (texture contents by their version,
// the textures themselves kept alive so no other texture can take their place), the state the
// frame started from, and whether each target it drew into was cleared first; an expose, a
// resize, a reset or a read-back forces the frame to be drawn, and so does a drawable that has not
// yet the size the device was reset for (see WholeFrames.h).
//
// Quads are transformed to clip space when recorded and go to GL in one vertex buffer per flush,
// written into the same storage every time; consecutive quads with the same texture and colour source between two state changes go
// out as one draw call, and a state set to the value it already has is not recorded. Software
// rasterizers pay dearly for every draw call and for every write to a buffer a queued draw still
// reads, so a frame of a thousand sprites costs a few calls instead of a thousand.
//
// A frame that repeats the one on screen call for call, where only some quads moved or changed
// colour, picture or the way they are blended, or where draws were added or dropped at one point
// (a letter of a message appears), redraws its off-screen targets only inside the rectangle those
// quads cover in either frame (the targets keep their pictures between frames, and every target
// such a frame draws into was cleared by it, so inside the rectangle the result is the full
// frame's and outside it nothing would change). Where the window system can show a part of the back buffer
// and leaves the rest of it as it was (a region copy on X, a pbuffer off screen), the back buffer
// is drawn and shown only inside the rectangle that can differ: the quads that changed there,
// and what a target's changed rectangle becomes through the quads that put it on the back buffer.
// A software rasterizer then neither clears, blends nor sends the whole window for a letter.
//
// A quad that replaces every pixel of its target (blending off, or an opaque picture under the
// plain blend, an axis-aligned rectangle over the whole target, facing the camera) hides all that
// was drawn into that target before it in the frame, the clear included: those calls are left
// out (a transition over the stage, the screen over the black back buffer).
//
// Sprites are mostly transparent texels, and blending a texel of alpha 0 leaves the target as it
// was; the rasterizer still pays for each such pixel. A quad that shows its picture texel for
// pixel (point filter, no rotation or scale, one colour, a blend that keeps the target where
// alpha is 0) is cut down to rectangles of the 8 x 8 texel blocks of its picture that hold any
// visible texel, each shrunk to the texels that show. Pixel centres then sample texels away from
// their edges, so every pixel drawn gets the very texel and colour it got before, and every pixel
// left out would have been kept. The quads of a sprite's parts stay one draw with the rest. The
// block coverage and the cutting are in SpriteTrim.h, the rectangles a quad can change in
// QuadDamage.h, when a frame is drawn whole in WholeFrames.h: none of them needs GL.

#include <SDL2/SDL.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "platform/graphics/Device.h"
#include "platform/graphics/RegionPresent.h"
#include "platform/graphics/SpriteTrim.h"
#include "platform/graphics/QuadDamage.h"
#include "platform/graphics/WholeFrames.h"
#include "platform/system/OwnEnvironment.h"
#include "platform/window/SDLWindow.h"

namespace Platform::Graphics {
namespace {

// ---- GL entry points, loaded through SDL for the current context ----
#define ZANDREL_GL_FUNCTIONS(X)                                          \
    X(PFNGLGETSTRINGPROC, GetString)                                     \
    X(PFNGLGETERRORPROC, GetError)                                       \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                 \
    X(PFNGLVIEWPORTPROC, Viewport)                                       \
    X(PFNGLSCISSORPROC, Scissor)                                         \
    X(PFNGLENABLEPROC, Enable)                                           \
    X(PFNGLDISABLEPROC, Disable)                                         \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                   \
    X(PFNGLCLEARPROC, Clear)                                             \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                             \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                     \
    X(PFNGLFRONTFACEPROC, FrontFace)                                     \
    X(PFNGLCULLFACEPROC, CullFace)                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                 \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                           \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                 \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                   \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                             \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                 \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                         \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)           \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                   \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                 \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                   \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                   \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                   \
    X(PFNGLBUFFERDATAPROC, BufferData)                                   \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                         \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)         \
    X(PFNGLCREATESHADERPROC, CreateShader)                               \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                               \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                             \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                 \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                       \
    X(PFNGLDELETESHADERPROC, DeleteShader)                               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                             \
    X(PFNGLATTACHSHADERPROC, AttachShader)                               \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                 \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                               \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                     \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                             \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                   \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                       \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                     \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                     \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                 \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                           \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                     \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                 \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                               \
    X(PFNGLFINISHPROC, Finish)

struct Gl {
#define ZANDREL_GL_MEMBER(type, name) type name = nullptr;
    ZANDREL_GL_FUNCTIONS(ZANDREL_GL_MEMBER)
#undef ZANDREL_GL_MEMBER

    bool Load(std::string* missing)
    {
#define ZANDREL_GL_LOAD(type, name)                                                      \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                    \
    if (!name) {                                                                         \
        *missing = "gl" #name;                                                           \
        return false;                                                                    \
    }
        ZANDREL_GL_FUNCTIONS(ZANDREL_GL_LOAD)
#undef ZANDREL_GL_LOAD
        return true;
    }
};

const char* kVertexShader = R"(#version 330 core
// Clip-space position: the quad's corner already through world * view * projection.
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec2 texcoord;
// x: half-pixel shift in x, y: half-pixel shift in y, z: y direction of the target
uniform vec4 correction;
out vec4 vertexColor;
out vec2 vertexTexcoord;
void main()
{
    vec4 p = position;
    p.x = p.x + correction.x * p.w;
    p.y = p.y * correction.z + correction.y * p.w;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vertexColor = diffuse;
    vertexTexcoord = texcoord;
}
)";

// Two programs rather than one with a switch: a software rasterizer runs a plain texture-times-
// colour shader on its fast paths, and a branch on a uniform would keep it off them.
const char* kDiffuseShader = R"(#version 330 core
in vec4 vertexColor;
out vec4 fragmentColor;
void main()
{
    fragmentColor = vertexColor;
}
)";

const char* kTexturedShader = R"(#version 330 core
in vec4 vertexColor;
in vec2 vertexTexcoord;
uniform sampler2D picture;
out vec4 fragmentColor;
void main()
{
    fragmentColor = texture(picture, vertexTexcoord) * vertexColor;
}
)";

// Texture times opaque white is the texture itself; the rasterizer copies such pictures far
// faster when the shader is a bare fetch (a 1:1 copy without blending becomes a block copy).
// Only unblended draws use it: a software rasterizer compiles a shader for every program, blend
// and texture kind it meets, tens of milliseconds each on the frame that first needs it (a
// page's letters turning white as their fade ends), and a blended draw gains little from it.
const char* kPlainTexturedShader = R"(#version 330 core
in vec2 vertexTexcoord;
uniform sampler2D picture;
out vec4 fragmentColor;
void main()
{
    fragmentColor = texture(picture, vertexTexcoord);
}
)";

// GL names of a texture. They are deleted on the window thread; a texture released elsewhere
// queues its names for the device to delete. The device also reads pictures back through it.
struct GlGarbage {
    std::mutex mutex;
    std::vector<GLuint> textures, framebuffers;
    bool deviceAlive = true;
    std::function<bool(GLuint, Texture&, std::uint8_t*)> readBack;  // while the device lives
};

struct GlTextureData : Texture::BackendData {
    std::shared_ptr<GlGarbage> garbage;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    std::uint64_t uploadedVersion = 0;
    BlockCoverage coverage;  // of the picture's version coverage.version
    bool Restore(Texture& texture, std::uint8_t* pixels) override
    {
        std::lock_guard<std::mutex> lock(garbage->mutex);
        return garbage->deviceAlive && this->texture && garbage->readBack(this->texture, texture, pixels);
    }
    ~GlTextureData() override
    {
        std::lock_guard<std::mutex> lock(garbage->mutex);
        if (!garbage->deviceAlive) return;  // the context and its names are gone already
        if (texture) garbage->textures.push_back(texture);
        if (framebuffer) garbage->framebuffers.push_back(framebuffer);
    }
};

GLenum ToGl(BlendOp op) { return op == BlendOp::Add ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT; }

GLenum ToGl(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::One: return GL_ONE;
    }
    return GL_ONE;
}


// The row-vector product (x, y, z, 1) * M, as the fixed-function pipeline transforms a vertex.
ClipVertex ToClip(const QuadVertex& vertex, const Matrix& m)
{
    ClipVertex out;
    out.x = vertex.x * m.m[0][0] + vertex.y * m.m[1][0] + vertex.z * m.m[2][0] + m.m[3][0];
    out.y = vertex.x * m.m[0][1] + vertex.y * m.m[1][1] + vertex.z * m.m[2][1] + m.m[3][1];
    out.z = vertex.x * m.m[0][2] + vertex.y * m.m[1][2] + vertex.z * m.m[2][2] + m.m[3][2];
    out.w = vertex.x * m.m[0][3] + vertex.y * m.m[1][3] + vertex.z * m.m[2][3] + m.m[3][3];
    out.diffuse = vertex.diffuse;
    out.u = vertex.u;
    out.v = vertex.v;
    return out;
}

Format FromSdl(Uint32 format)
{
    switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888: return Format::X8R8G8B8;
    default: return Format::Other;
    }
}

class GlDevice : public Device {
private:
    enum class Op : std::uint8_t { SetTarget, Clear, Viewport, Filter, BlendEnable, Blend, Cull, Draw };

    // One recorded call with its values; a draw covers a run of quads.
    struct Command {
        Op op = Op::Draw;
        TexturePtr texture;  // SetTarget: the target (null: back buffer); Draw: the picture
        std::uint32_t argb = 0;
        Viewport viewport;
        Filter filter = Filter::Point;
        bool enable = false;
        BlendOp blendOp = BlendOp::Add;
        BlendFactor source = BlendFactor::One, destination = BlendFactor::One;
        CullMode cull = CullMode::None;
        bool modulate = false;
        bool opaque = false;  // drawn with blending off: the blend would give the source exactly
        bool white = false;   // every corner's colour opaque white: the texture is drawn as it is
        std::uint64_t version = 0;  // Draw: the contents of the picture drawn
        bool covers = false;  // Draw: its first quad replaces every pixel of the target
        std::uint32_t firstQuad = 0, quadCount = 0;
    };

    Command& Push(Op op)
    {
        commands_.emplace_back();
        commands_.back().op = op;
        return commands_.back();
    }

    // The state a frame starts from, part of its record.
    struct FrameState {
        Filter filter = Filter::Point;
        bool blend = false;
        BlendOp op = BlendOp::Add;
        BlendFactor source = BlendFactor::One, destination = BlendFactor::One;
    };

    // The rectangle of a target, in its pixels (the back buffer's rows counted from the top), or
    // of a picture in its texels.
    using Rect = TexelRect;
    struct Damage {
        const Texture* target = nullptr;
        Rect rect;
    };

public:
    GlDevice(SDL_Window* window, SDL_GLContext context, bool ownsWindow, const PresentParameters& parameters)
        : window_(window), context_(context), ownsWindow_(ownsWindow), parameters_(parameters)
    {
    }

    ~GlDevice() override
    {
        SDL_DelEventWatch(&GlDevice::WindowEvents, this);
        SDL_GL_MakeCurrent(window_, context_);
        {
            std::lock_guard<std::mutex> lock(garbage_->mutex);
            garbage_->deviceAlive = false;
            garbage_->readBack = nullptr;
        }
        commands_.clear();
        shownTextures_.clear();
        frameTextures_.clear();
        renderTarget_.reset();
        glTarget_.reset();
        texture_.reset();
        for (GLuint program : programs_) {
            if (program) gl_.DeleteProgram(program);
        }
        if (buffer_) gl_.DeleteBuffers(1, &buffer_);
        if (indexBuffer_) gl_.DeleteBuffers(1, &indexBuffer_);
        if (vertexArray_) gl_.DeleteVertexArrays(1, &vertexArray_);
        if (samplers_[0]) gl_.DeleteSamplers(2, samplers_);
        SDL_GL_DeleteContext(context_);
        if (ownsWindow_) SDL_DestroyWindow(window_);
    }

    bool Setup(std::string* error)
    {
        if (!gl_.Load(error)) {
            *error = "missing GL function " + *error;
            return false;
        }
        const char* fragmentShaders[kPrograms] = {kDiffuseShader, kTexturedShader, kPlainTexturedShader};
        for (int i = 0; i < kPrograms; ++i) {
            programs_[i] = Link(fragmentShaders[i], error);
            if (!programs_[i]) return false;
            correctionLocations_[i] = gl_.GetUniformLocation(programs_[i], "correction");
            if (i > 0) {
                gl_.UseProgram(programs_[i]);
                gl_.Uniform1i(gl_.GetUniformLocation(programs_[i], "picture"), 0);
            }
        }
        gl_.UseProgram(programs_[0]);
        currentProgram_ = 0;

        gl_.GenVertexArrays(1, &vertexArray_);
        gl_.BindVertexArray(vertexArray_);
        gl_.GenBuffers(1, &buffer_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
        bufferBytes_ = sizeof(ClipVertex) * 4;
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_DYNAMIC_DRAW);
        gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ClipVertex), reinterpret_cast<void*>(0));
        // The diffuse colour is stored as bytes B, G, R, A.
        gl_.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ClipVertex), reinterpret_cast<void*>(16));
        gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ClipVertex), reinterpret_cast<void*>(20));
        gl_.GenBuffers(1, &indexBuffer_);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);  // part of the vertex array's state
        if (!EnsureIndices(256)) {
            *error = "no index buffer";
            return false;
        }
        gl_.EnableVertexAttribArray(0);
        gl_.EnableVertexAttribArray(1);
        gl_.EnableVertexAttribArray(2);

        gl_.GenSamplers(2, samplers_);
        for (int i = 0; i < 2; ++i) {
            const GLint filter = i == 0 ? GL_NEAREST : GL_LINEAR;
            gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
            gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
            // Edges are clamped: a scaled picture must not pick up texels of its opposite edge.
            gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl_.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindSampler(0, samplers_[0]);
        gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        // The context starts in the recorded state, so that setting a state to what it already
        // is can be left out.
        gl_.Disable(GL_BLEND);
        gl_.BlendEquation(ToGl(state_.op));
        gl_.BlendFunc(ToGl(state_.source), ToGl(state_.destination));
        SDL_GL_SetSwapInterval(1);
        presenter_ = CreateWindowPresenter(window_);
        garbage_->readBack = [this](GLuint name, Texture& texture, std::uint8_t* pixels) {
            return ReadBack(name, texture, pixels);
        };
        BindTarget();
        viewport_ = glViewport_;
        SDL_AddEventWatch(&GlDevice::WindowEvents, this);
        return gl_.GetError() == GL_NO_ERROR;
    }

    Result TestCooperativeLevel() override { return Result::Ok; }

    Result Reset(const PresentParameters& parameters) override
    {
        parameters_ = parameters;
        if (parameters.windowed) {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowSize(window_, parameters.backBufferWidth, parameters.backBufferHeight);
        } else {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        // A frame recorded before the reset is drawn on the old surface, never shown.
        if (recording_) frameForced_ = true;
        Flush();
        renderTarget_.reset();
        glTarget_.reset();
        BindTarget();
        viewport_ = glViewport_;
        wholeFrames_.Force();
        backKept_ = false;
        return Result::Ok;
    }

    Result Present() override
    {
        // The window's drawable as the window system has it, and as SDL has it: either one that
        // is not yet the size asked for keeps the frames whole.
        const SurfaceSize expected{parameters_.backBufferWidth, parameters_.backBufferHeight};
        SurfaceSize drawable, sdlDrawable;
        Internal::GetDrawableSize(window_, drawable.width, drawable.height);
        SDL_GL_GetDrawableSize(window_, &sdlDrawable.width, &sdlDrawable.height);
        if (sdlDrawable != expected) drawable = sdlDrawable;
        const bool force = wholeFrames_.MustDrawWhole(expected, drawable) || frameForced_;
        if (!force && recording_ && signature_ == shownSignature_) {
            // The same picture as the one on screen: nothing is drawn or swapped.
            DropRecorded();
            frameTextures_.clear();
            EndFrameRecord();
            ++skippedFrames_;
            CollectGarbage();
            if (++unchangedPresents_ == settledAfter_ && settled_) settled_();
            return Result::Ok;
        }
        // A record that was not cut by a read-back or a reset, and whose targets were all cleared
        // first, is the whole picture: the next frame can be compared with it.
        const bool wholeRecord = recording_ && !frameForced_;
        const bool partial = !force && wholeRecord && shownComplete_ && FindDamage();
        // The window shows the last frame: where only a rectangle of the back buffer differs, that
        // rectangle is all there is to show, and all there is to draw when the back buffer still
        // holds the last frame.
        const bool region = partial && backDamageKnown_ && presenter_ && presenter_->PresentsRegions();
        unchangedPresents_ = 0;
        Flush(partial ? &damage_ : nullptr, region && backKept_ ? &backDamage_ : nullptr);
        shownCommands_.swap(flushedCommands_);
        shownQuads_.swap(flushedQuads_);
        shownComplete_ = wholeRecord;
        if (partial) ++partialFrames_;
        shownSignature_.swap(signature_);
        shownTextures_.swap(frameTextures_);
        frameTextures_.clear();
        EndFrameRecord();
        const Rect& r = backDamage_;
        if (region && presenter_->PresentRegion(r.x0, drawable.height - r.y1, r.x1 - r.x0, r.y1 - r.y0)) {
            backKept_ = true;
            ++regionPresents_;
        } else {
            SDL_GL_SwapWindow(window_);
            backKept_ = presenter_ && presenter_->SwapKeepsBackBuffer();
        }
        CollectGarbage();
        return gl_.GetError() == GL_OUT_OF_MEMORY ? Result::DriverInternalError : Result::Ok;
    }

    std::uint64_t SkippedFrames() const override { return skippedFrames_; }
    std::uint64_t PartialFrames() const override { return partialFrames_; }
    std::uint64_t RegionPresents() const override { return regionPresents_; }
    std::uint64_t DrawCalls() const override { return drawCalls_; }
    void SetOnSettled(std::uint32_t frames, std::function<void()> settled) override
    {
        settledAfter_ = frames;
        settled_ = std::move(settled);
        unchangedPresents_ = 0;
    }

    Result CreateTexture(int width, int height, Format format, Usage usage, TexturePtr* out) override
    {
        out->reset();
        if (format == Format::Other || width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_)
            return Result::InvalidCall;
        if (TextureBytes(width, height, width * 4) == 0) return Result::OutOfMemory;
        TexturePtr texture;
        try {
            texture = std::make_shared<Texture>(width, height, format, usage, width * 4);
        } catch (const std::bad_alloc&) {
            return Result::OutOfMemory;
        }
        auto data = std::make_unique<GlTextureData>();
        data->garbage = garbage_;
        if (usage == Usage::RenderTarget) {
            CollectGarbage();
            gl_.GenTextures(1, &data->texture);
            gl_.BindTexture(GL_TEXTURE_2D, data->texture);
            gl_.TexImage2D(GL_TEXTURE_2D, 0, InternalFormat(format), width, height, 0, GL_BGRA,
                           GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            gl_.GenFramebuffers(1, &data->framebuffer);
            gl_.BindFramebuffer(GL_FRAMEBUFFER, data->framebuffer);
            gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, data->texture, 0);
            const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
            const GLenum error = gl_.GetError();
            data->uploadedVersion = texture->Version();
            texture->backend = std::move(data);
            BindTarget();
            if (status != GL_FRAMEBUFFER_COMPLETE || error != GL_NO_ERROR) {
                texture.reset();
                return error == GL_OUT_OF_MEMORY ? Result::OutOfVideoMemory : Result::InvalidCall;
            }
        } else {
            texture->backend = std::move(data);  // the picture is uploaded when first drawn
        }
        *out = std::move(texture);
        return Result::Ok;
    }

    Result CreateVertexBuffer(std::unique_ptr<VertexBuffer>* out) override
    {
        *out = std::make_unique<VertexBuffer>();
        return Result::Ok;
    }

    TexturePtr GetRenderTarget() override { return renderTarget_; }

    Result SetRenderTarget(const TexturePtr& target) override
    {
        if (target && (target->GetUsage() != Usage::RenderTarget || !Data(*target))) return Result::InvalidCall;
        Record(Op::SetTarget);
        RecordTexture(target);
        renderTarget_ = target;
        viewport_ = {0, 0, target ? target->Width() : parameters_.backBufferWidth,
                     target ? target->Height() : parameters_.backBufferHeight, 0.0f, 1.0f};
        Command& command = Push(Op::SetTarget);
        command.texture = target;
        return Result::Ok;
    }

    Result Clear(std::uint32_t argb) override
    {
        Record(Op::Clear);
        RecordBytes(&argb, sizeof argb);
        const int fullWidth = renderTarget_ ? renderTarget_->Width() : parameters_.backBufferWidth;
        const int fullHeight = renderTarget_ ? renderTarget_->Height() : parameters_.backBufferHeight;
        if (viewport_.x <= 0 && viewport_.y <= 0 && viewport_.x + viewport_.width >= fullWidth &&
            viewport_.y + viewport_.height >= fullHeight)
            clearedTargets_.push_back(renderTarget_.get());
        Push(Op::Clear).argb = argb;
        return Result::Ok;
    }

    void ClearNow(std::uint32_t argb)
    {
        gl_.Enable(GL_SCISSOR_TEST);
        gl_.ClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                       ((argb >> 24) & 0xFF) / 255.0f);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        if (!limited_) gl_.Disable(GL_SCISSOR_TEST);
    }

    Result BeginScene() override { return Result::Ok; }
    Result EndScene() override { return Result::Ok; }

    Result GetRenderTargetData(const TexturePtr& target, Texture& destination) override
    {
        const int width = target ? target->Width() : parameters_.backBufferWidth;
        const int height = target ? target->Height() : parameters_.backBufferHeight;
        if (destination.Width() != width || destination.Height() != height || destination.GetUsage() == Usage::RenderTarget)
            return Result::InvalidCall;
        // What was recorded so far must be on the target; the frame is then drawn in full.
        if (recording_) frameForced_ = true;
        Flush();
        // Every drawing call before this one has reached the target.
        gl_.Finish();
        std::lock_guard<std::mutex> lock(destination.Mutex());
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, target ? Data(*target)->framebuffer : 0);
        if (!target) gl_.ReadBuffer(GL_BACK);
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_PACK_ROW_LENGTH, destination.Pitch() / 4);
        gl_.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, destination.Bits());
        gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        BindTarget();
        if (!target) {
            // The back buffer's row 0 is its bottom row in GL.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
            for (int y = 0; y < height / 2; ++y) {
                std::uint8_t* a = destination.Bits() + static_cast<std::size_t>(y) * destination.Pitch();
                std::uint8_t* b = destination.Bits() + static_cast<std::size_t>(height - 1 - y) * destination.Pitch();
                std::memcpy(row.data(), a, row.size());
                std::memcpy(a, b, row.size());
                std::memcpy(b, row.data(), row.size());
            }
        }
        destination.MarkChanged();
        return gl_.GetError() == GL_NO_ERROR ? Result::Ok : Result::InvalidCall;
    }

    void SetTransform(TransformKind kind, const Matrix& matrix) override
    {
        switch (kind) {
        case TransformKind::World: world_ = matrix; break;
        case TransformKind::View: view_ = matrix; break;
        case TransformKind::Projection: projection_ = matrix; break;
        }
    }

    void SetViewport(const Viewport& viewport) override
    {
        Record(Op::Viewport);
        RecordBytes(&viewport, sizeof viewport);
        viewport_ = viewport;
        Push(Op::Viewport).viewport = viewport;
    }

    Viewport GetViewport() const override { return viewport_; }

    // Each state is recorded only when it changes: the context holds the recorded value at that
    // point of the record, whether the frame before it was drawn or left out as unchanged.
    void SetFilter(Filter filter) override
    {
        if (filter == state_.filter) return;
        Record(Op::Filter);
        RecordBytes(&filter, sizeof filter);
        state_.filter = filter;
        Push(Op::Filter).filter = filter;
    }

    void SetAlphaBlendEnable(bool enable) override
    {
        if (enable == state_.blend) return;
        Record(Op::BlendEnable);
        RecordBytes(&enable, sizeof enable);
        state_.blend = enable;
        Push(Op::BlendEnable).enable = enable;
    }

    void SetBlend(BlendOp op, BlendFactor source, BlendFactor destination) override
    {
        if (op == state_.op && source == state_.source && destination == state_.destination) return;
        Record(Op::Blend);
        const BlendFactor factors[2] = {source, destination};
        RecordBytes(&op, sizeof op);
        RecordBytes(factors, sizeof factors);
        state_.op = op;
        state_.source = source;
        state_.destination = destination;
        Command& command = Push(Op::Blend);
        command.blendOp = op;
        command.source = source;
        command.destination = destination;
    }

    void SetTexture(const TexturePtr& texture) override { texture_ = texture; }
    void SetColorSource(ColorSource source) override { colorSource_ = source; }

    void SetCullMode(CullMode mode) override
    {
        if (mode == cullMode_) return;
        Record(Op::Cull);
        RecordBytes(&mode, sizeof mode);
        cullMode_ = mode;
        Push(Op::Cull).cull = mode;
    }

    void SetLighting(bool) override {}  // vertex colours are never lit
    void SetDepthTest(bool) override {}  // there is no depth buffer

    void DrawQuad(const VertexBuffer& buffer) override
    {
        const Matrix transform = MatrixMultiply(MatrixMultiply(world_, view_), projection_);
        const bool modulate = colorSource_ == ColorSource::TextureTimesDiffuse;
        ClipVertex corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = ToClip(buffer.Vertices()[i], transform);
        Record(Op::Draw);
        const Texture* address = texture_.get();
        RecordBytes(&address, sizeof address);
        const std::uint64_t version = texture_ ? texture_->Version() : 0;
        RecordBytes(&version, sizeof version);
        RecordBytes(&modulate, sizeof modulate);
        RecordBytes(corners, sizeof corners);
        // Drawn over whatever a target held before this frame: the picture depends on more
        // than this frame's record.
        if (std::find(clearedTargets_.begin(), clearedTargets_.end(), renderTarget_.get()) == clearedTargets_.end())
            frameForced_ = true;
        const bool opaque = CoversWhatIsBelow(corners, modulate);
        const bool unblended = opaque || !state_.blend;
        // Blended draws keep the modulating program even when white (see kPlainTexturedShader).
        const bool white = unblended && std::all_of(std::begin(corners), std::end(corners),
                                                    [](const ClipVertex& v) { return v.diffuse == 0xFFFFFFFFu; });
        const bool covers = unblended && CoversTarget(corners);
        const auto first = static_cast<std::uint32_t>(quads_.size() / 4);
        if (opaque || !EmitVisibleParts(corners, modulate)) quads_.insert(quads_.end(), std::begin(corners), std::end(corners));
        const auto count = static_cast<std::uint32_t>(quads_.size() / 4) - first;
        // The record keeps the texture alive so that its address stays its own.
        if (texture_ && (frameTextures_.empty() || frameTextures_.back() != texture_)) frameTextures_.push_back(texture_);
        if (count == 0) return;
        if (!commands_.empty()) {
            Command& last = commands_.back();
            // Quads of one picture go together whether or not their colour is white (a page's
            // letters, some still fading in): modulating by white gives the picture exactly, so
            // the run is drawn modulated when any of its quads needs it.
            if (last.op == Op::Draw && last.texture == texture_ && last.modulate == modulate && last.opaque == opaque &&
                last.version == version && !covers) {
                last.quadCount += count;
                last.white = last.white && white;
                return;
            }
        }
        Command& command = Push(Op::Draw);
        command.texture = texture_;
        command.modulate = modulate;
        command.opaque = opaque;
        command.white = white;
        command.version = version;
        command.covers = covers;
        command.firstQuad = first;
        command.quadCount = count;
    }

private:
    static GLint InternalFormat(Format format) { return format == Format::X8R8G8B8 ? GL_RGB8 : GL_RGBA8; }

    GlTextureData* Data(Texture& texture) { return dynamic_cast<GlTextureData*>(texture.backend.get()); }

    static constexpr int kCoverageLimit = 1024;

    // Whether alpha blending of this quad gives exactly its own colours: an opaque picture (X8,
    // or every alpha 255) at full diffuse alpha under source-alpha over. Drawing it without
    // blending spares the rasterizer reading the target.
    bool CoversWhatIsBelow(const ClipVertex (&c)[4], bool modulate)
    {
        if (!state_.blend || state_.op != BlendOp::Add || state_.source != BlendFactor::SrcAlpha ||
            state_.destination != BlendFactor::InvSrcAlpha)
            return false;
        for (int i = 0; i < 4; ++i) {
            if ((c[i].diffuse >> 24) != 0xFF) return false;
        }
        Texture* texture = texture_.get();
        if (!modulate || !texture) return !modulate;
        if (texture->GetFormat() == Format::X8R8G8B8) return true;
        if (texture->GetFormat() != Format::A8R8G8B8 || texture->GetUsage() != Usage::None) return false;
        const GlTextureData* data = Coverage(*texture);
        return data && data->coverage.opaque;
    }

    // Whether the quad, drawn now, reaches every pixel of the current target: a rectangle (corners
    // 1 and 2 opposite, so its two triangles tile it) over the whole target with the viewport
    // on all of it, both triangles facing the camera where culling is on.
    bool CoversTarget(const ClipVertex (&c)[4]) const
    {
        const int fullWidth = renderTarget_ ? renderTarget_->Width() : parameters_.backBufferWidth;
        const int fullHeight = renderTarget_ ? renderTarget_->Height() : parameters_.backBufferHeight;
        if (viewport_.x != 0 || viewport_.y != 0 || viewport_.width != fullWidth || viewport_.height != fullHeight)
            return false;
        float x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            if (c[i].w != 1.0f) return false;
            // Pixel positions, pixel centres on integers.
            x[i] = (c[i].x + 1.0f) * 0.5f * static_cast<float>(viewport_.width);
            y[i] = (1.0f - c[i].y) * 0.5f * static_cast<float>(viewport_.height);
        }
        auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
        // 1 and 2 opposite corners, 0 and 3 the other two.
        if (same(x[1], x[2]) || same(y[1], y[2])) return false;
        const bool zeroShares = (same(x[0], x[1]) && same(y[0], y[2])) || (same(x[0], x[2]) && same(y[0], y[1]));
        const bool threeShares = (same(x[3], x[1]) && same(y[3], y[2])) || (same(x[3], x[2]) && same(y[3], y[1]));
        if (!zeroShares || !threeShares || (same(x[0], x[3]) && same(y[0], y[3]))) return false;
        if (cullMode_ == CullMode::CounterClockwise) {
            // Rows grow downwards: a triangle that shows turns clockwise, a positive cross product.
            auto cross = [&](int a, int b, int d) {
                return (x[b] - x[a]) * (y[d] - y[a]) - (y[b] - y[a]) * (x[d] - x[a]);
            };
            if (!(cross(0, 1, 2) > 0.0f) || !(cross(2, 1, 3) > 0.0f)) return false;
        }
        const float left = std::min(x[1], x[2]), right = std::max(x[1], x[2]);
        const float top = std::min(y[1], y[2]), bottom = std::max(y[1], y[2]);
        // The centres of the first and last pixel well inside, whichever edge rule applies.
        return left <= -0.25f && top <= -0.25f && right >= static_cast<float>(fullWidth) - 0.75f &&
               bottom >= static_cast<float>(fullHeight) - 0.75f;
    }

    // Appends the parts of the quad that can change the target and returns true, or returns
    // false when the quad does not qualify for cutting (it is then drawn whole).
    bool EmitVisibleParts(const ClipVertex (&c)[4], bool modulate)
    {
        Texture* texture = texture_.get();
        if (!texture || !modulate || texture->GetFormat() != Format::A8R8G8B8 || texture->GetUsage() != Usage::None)
            return false;
        // Blends in which a source alpha of 0 leaves the destination exactly as it was.
        const bool keeps = state_.blend && state_.source == BlendFactor::SrcAlpha &&
                           ((state_.op == BlendOp::Add && (state_.destination == BlendFactor::InvSrcAlpha ||
                                                          state_.destination == BlendFactor::One)) ||
                            (state_.op == BlendOp::RevSubtract && state_.destination == BlendFactor::InvSrcAlpha));
        if (!keeps || state_.filter != Filter::Point || viewport_.width <= 0 || viewport_.height <= 0) return false;
        for (int i = 0; i < 4; ++i) {
            if (c[i].w != 1.0f || c[i].diffuse != c[0].diffuse) return false;
        }
        // Corner 2 is s = t = 0, corner 0 is s = 1, corner 3 is t = 1, corner 1 both: pixel
        // positions (pixel centres on integers) and texel positions along s and t.
        const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
        auto px = [&](const ClipVertex& v) { return (v.x + 1.0f) * 0.5f * viewport_.width + viewport_.x; };
        auto py = [&](const ClipVertex& v) { return (1.0f - v.y) * 0.5f * viewport_.height + viewport_.y; };
        const float x0 = px(c[2]), y0 = py(c[2]);
        const float sx = px(c[0]) - x0, sy = py(c[0]) - y0, tx = px(c[3]) - x0, ty = py(c[3]) - y0;
        const float su = (c[0].u - c[2].u) * tw, sv = (c[0].v - c[2].v) * th;
        const float tu = (c[3].u - c[2].u) * tw, tv = (c[3].v - c[2].v) * th;
        auto near = [](float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; };
        // A parallelogram, axis-aligned, one texel per pixel (mirroring allowed).
        if (!near(px(c[1]), x0 + sx + tx, 1e-3f) || !near(py(c[1]), y0 + sy + ty, 1e-3f)) return false;
        if (!near(sy, 0, 1e-4f) || !near(tx, 0, 1e-4f) || !near(sv, 0, 1e-4f) || !near(tu, 0, 1e-4f)) return false;
        if (std::fabs(sx) < 1.0f || std::fabs(ty) < 1.0f) return false;
        if (!near(std::fabs(su), std::fabs(sx), 1e-3f) || !near(std::fabs(tv), std::fabs(ty), 1e-3f)) return false;
        // Pixel centres sample texels away from their edges and stay clear of the quad's edges,
        // and so of every texel edge a part is cut at: by a fiftieth of a pixel, far beyond the
        // rounding of the positions here and in the rasterizer (whose grid is 1/256 pixel), so
        // that a pixel falls inside a part and picks its texel just as inside the whole quad.
        // Sprites drifting by fractions of a pixel meet that almost always.
        const float u0 = c[2].u * tw, v0 = c[2].v * th;
        auto centred = [](float at) { return std::fabs(at - std::floor(at) - 0.5f) < 0.48f; };
        auto clear = [](float edge) { return std::fabs(edge - std::round(edge)) > 0.02f; };
        const float texelAtPixelX = u0 + (std::floor(x0) - x0) * (su / sx);
        const float texelAtPixelY = v0 + (std::floor(y0) - y0) * (tv / ty);
        if (!centred(texelAtPixelX) || !centred(texelAtPixelY)) return false;
        if (!clear(x0) || !clear(x0 + sx) || !clear(y0) || !clear(y0 + ty)) return false;
        // Texel span of the quad, inside the picture (clamped edges would repeat edge texels).
        const float uLow = std::min(u0, u0 + su), uHigh = std::max(u0, u0 + su);
        const float vLow = std::min(v0, v0 + tv), vHigh = std::max(v0, v0 + tv);
        if (uLow < -1e-3f || vLow < -1e-3f || uHigh > tw + 1e-3f || vHigh > th + 1e-3f) return false;
        const GlTextureData* data = Coverage(*texture);
        if (!data) return false;

        VisibleSpans(data->coverage, uLow, uHigh, vLow, vHigh, spans_);
        // Texel position to quad parameter; the quad's own edges map to exactly 0 and 1.
        auto param = [](float at, float origin, float span) {
            if (at == origin) return 0.0f;
            if (at == origin + span) return 1.0f;
            return (at - origin) / span;
        };
        for (const TexelSpan& visible : spans_) {
            const float ua = visible.u0, ub = visible.u1, va = visible.v0, vb = visible.v1;
            const float sa = param(ua, u0, su), sb = param(ub, u0, su);
            const float ta = param(va, v0, tv), tb = param(vb, v0, tv);
            const float s0 = std::min(sa, sb), s1 = std::max(sa, sb), t0 = std::min(ta, tb), t1 = std::max(ta, tb);
            // The quad's own corner order, so its winding stays.
            quads_.push_back(Corner(c, s1, t0));
            quads_.push_back(Corner(c, s1, t1));
            quads_.push_back(Corner(c, s0, t0));
            quads_.push_back(Corner(c, s0, t1));
        }
        return true;
    }

    // The point of quad c at parameters (s, t); its corners exactly.
    static ClipVertex Corner(const ClipVertex (&c)[4], float s, float t)
    {
        if ((s == 0.0f || s == 1.0f) && (t == 0.0f || t == 1.0f)) return c[s == 0.0f ? (t == 0.0f ? 2 : 3) : (t == 0.0f ? 0 : 1)];
        auto at = [&](float ClipVertex::*field) {
            return c[2].*field + s * (c[0].*field - c[2].*field) + t * (c[3].*field - c[2].*field);
        };
        ClipVertex out = c[2];
        out.x = at(&ClipVertex::x);
        out.y = at(&ClipVertex::y);
        out.z = at(&ClipVertex::z);
        out.u = at(&ClipVertex::u);
        out.v = at(&ClipVertex::v);
        return out;  // w and the colour are the same at every corner
    }

    // The texture's block coverage for its current contents, worked out when they changed;
    // null for pictures too large to scan every time they change.
    GlTextureData* Coverage(Texture& texture)
    {
        if (texture.Width() > kCoverageLimit || texture.Height() > kCoverageLimit) return nullptr;
        if (!texture.backend) {
            // A texture made outside this device: it gets its GL side on first use.
            auto data = std::make_unique<GlTextureData>();
            data->garbage = garbage_;
            texture.backend = std::move(data);
        }
        GlTextureData* data = Data(texture);
        if (!data) return nullptr;
        if (data->coverage.version == texture.Version()) return data;
        std::lock_guard<std::mutex> lock(texture.Mutex());
        if (texture.CopyReleased()) return nullptr;
        ScanCoverage(texture, *data);
        return data;
    }

    // Works out the block coverage of the texture's copy; under its mutex. Where the coverage of
    // an earlier version is known and only a known rectangle changed since, only the blocks that
    // rectangle reaches are scanned again.
    static void ScanCoverage(Texture& texture, GlTextureData& data)
    {
        TexelRect changed;
        const bool known = data.coverage.version != 0 && texture.ChangedSince(data.coverage.version, &changed);
        Graphics::ScanCoverage(texture.Bits(), texture.Pitch(), texture.Width(), texture.Height(),
                               known ? &changed : nullptr, texture.Version(), data.coverage);
    }

    // One draw call for a run of quads sharing texture and colour source.
    void DrawNow(const Command& command)
    {
        bool textured = false;
        if (const TexturePtr& texture = command.texture) {
            if (!texture->backend && texture->GetUsage() != Usage::RenderTarget) {
                // A texture made outside this device: it gets its GL side on first use.
                auto data = std::make_unique<GlTextureData>();
                data->garbage = garbage_;
                texture->backend = std::move(data);
            }
            if (GlTextureData* data = Data(*texture)) {
                if (texture->GetUsage() != Usage::RenderTarget) Upload(*texture, *data);
                gl_.BindTexture(GL_TEXTURE_2D, data->texture);
                textured = data->texture != 0;
            }
        }
        const int program = textured && command.modulate ? (command.white ? 2 : 1) : 0;
        if (program != currentProgram_) {
            gl_.UseProgram(programs_[program]);
            currentProgram_ = program;
        }
        const std::uintptr_t offset = static_cast<std::uintptr_t>(command.firstQuad) * 6 * sizeof(GLuint);
        gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.quadCount * 6), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(offset));
        ++drawCalls_;
    }

    // Indices for at least `quads` quads: each quad's strip 0-1-2, 1-2-3 as the two triangles
    // 0-1-2 and 2-1-3, which keep the strip's winding.
    bool EnsureIndices(std::size_t quads)
    {
        if (quads <= indexCapacity_) return true;
        std::size_t capacity = std::max<std::size_t>(indexCapacity_, 256);
        while (capacity < quads) capacity *= 2;
        if (capacity > (std::size_t{1} << 26)) return false;
        std::vector<GLuint> indices(capacity * 6);
        for (std::size_t q = 0; q < capacity; ++q) {
            const auto base = static_cast<GLuint>(q * 4);
            const GLuint quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
            std::copy(std::begin(quad), std::end(quad), indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                       indices.data(), GL_STATIC_DRAW);
        indexCapacity_ = capacity;
        return true;
    }

    void Upload(Texture& texture, GlTextureData& data)
    {
        if (data.texture && data.uploadedVersion == texture.Version()) return;
        std::lock_guard<std::mutex> lock(texture.Mutex());
        if (texture.CopyReleased()) return;  // only on another device: nothing to upload from
        const bool fresh = data.texture == 0;
        if (fresh) gl_.GenTextures(1, &data.texture);
        gl_.BindTexture(GL_TEXTURE_2D, data.texture);
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, texture.Pitch() / 4);
        if (fresh) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        TexelRect changed;
        if (!fresh && data.uploadedVersion != 0 && texture.ChangedSince(data.uploadedVersion, &changed)) {
            // Only a known rectangle changed (a letter added to a page's letters): just that
            // goes up. The frames that drew the old contents were presented or read back, which
            // waits for their draws.
            if (!changed.Empty()) {
                const std::uint8_t* from = texture.Bits() + static_cast<std::size_t>(changed.y0) * texture.Pitch() +
                                           static_cast<std::size_t>(changed.x0) * 4;
                gl_.TexSubImage2D(GL_TEXTURE_2D, 0, changed.x0, changed.y0, changed.x1 - changed.x0,
                                  changed.y1 - changed.y0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, from);
            }
        } else {
            // New storage for every new picture: the driver may still hold the old one for a frame
            // it has not finished, and updating that storage in place can reach the screen late.
            gl_.TexImage2D(GL_TEXTURE_2D, 0, InternalFormat(texture.GetFormat()), texture.Width(), texture.Height(),
                           0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texture.Bits());
        }
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        data.uploadedVersion = texture.Version();
        // The copy may go now that GL holds the picture; what is worked out from it stays.
        if (texture.CanReleaseCopy()) {
            if (data.coverage.version != texture.Version() && texture.Width() <= kCoverageLimit &&
                texture.Height() <= kCoverageLimit)
                ScanCoverage(texture, data);
            texture.ReleaseCopy();
        }
    }

    // A picture read back from GL for a texture whose copy was released; only on the window
    // thread, where the context is current.
    bool ReadBack(GLuint name, Texture& texture, std::uint8_t* pixels)
    {
        if (SDL_GL_GetCurrentContext() != context_) return false;
        gl_.BindTexture(GL_TEXTURE_2D, name);
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_PACK_ROW_LENGTH, texture.Pitch() / 4);
        gl_.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        return true;
    }

    // Binds the current target and resets the viewport to its full size.
    void BindTarget()
    {
        if (glTarget_) {
            gl_.BindFramebuffer(GL_FRAMEBUFFER, Data(*glTarget_)->framebuffer);
            targetWidth_ = glTarget_->Width();
            targetHeight_ = glTarget_->Height();
            // Drawing into a texture is flipped, which reverses the winding seen by GL.
            gl_.FrontFace(GL_CCW);
        } else {
            gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
            Internal::GetDrawableSize(window_, targetWidth_, targetHeight_);
            // Quads are clockwise as seen on screen, and only those count as front faces.
            gl_.FrontFace(GL_CW);
        }
        gl_.CullFace(GL_BACK);
        const int w = glTarget_ ? targetWidth_ : parameters_.backBufferWidth;
        const int h = glTarget_ ? targetHeight_ : parameters_.backBufferHeight;
        glViewport_ = {0, 0, w, h, 0.0f, 1.0f};
        ApplyViewport();
    }

    void ApplyViewport()
    {
        // The window's drawable follows mode switches a little later than the reset asked for
        // them, so its height is taken fresh for every back-buffer viewport.
        if (!glTarget_) Internal::GetDrawableSize(window_, targetWidth_, targetHeight_);
        const Viewport& v = glViewport_;
        const int y = glTarget_ ? v.y : targetHeight_ - (v.y + v.height);
        gl_.Viewport(v.x, y, v.width, v.height);
        if (limited_) {
            // Off-screen targets have their rows top first in GL as well; the back buffer's are
            // counted from the bottom.
            const int x0 = std::max(v.x, limit_.x0), y0 = std::max(v.y, limit_.y0);
            const int x1 = std::min(v.x + v.width, limit_.x1), y1 = std::min(v.y + v.height, limit_.y1);
            const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
            gl_.Scissor(x0, glTarget_ ? y0 : targetHeight_ - (y0 + h), w, h);
            gl_.Enable(GL_SCISSOR_TEST);
        } else {
            gl_.Scissor(v.x, y, v.width, v.height);
            gl_.Disable(GL_SCISSOR_TEST);
        }
        const float w = v.width > 0 ? static_cast<float>(v.width) : 1.0f;
        const float h = v.height > 0 ? static_cast<float>(v.height) : 1.0f;
        // Every program carries the correction; the current one is set last and stays in use.
        for (int n = 1; n <= kPrograms; ++n) {
            const int i = (currentProgram_ + n) % kPrograms;
            gl_.UseProgram(programs_[i]);
            if (glTarget_) gl_.Uniform4f(correctionLocations_[i], 1.0f / w, 1.0f / h, -1.0f, 0.0f);
            else gl_.Uniform4f(correctionLocations_[i], 1.0f / w, -1.0f / h, 1.0f, 0.0f);
        }
    }

    void CollectGarbage()
    {
        std::lock_guard<std::mutex> lock(garbage_->mutex);
        if (!garbage_->textures.empty()) {
            gl_.DeleteTextures(static_cast<GLsizei>(garbage_->textures.size()), garbage_->textures.data());
            garbage_->textures.clear();
        }
        if (!garbage_->framebuffers.empty()) {
            gl_.DeleteFramebuffers(static_cast<GLsizei>(garbage_->framebuffers.size()), garbage_->framebuffers.data());
            garbage_->framebuffers.clear();
        }
    }

    // The vertex shader with one fragment shader; 0 (with the reason) on failure.
    GLuint Link(const char* fragmentShader, std::string* error)
    {
        GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
        if (!vs) return 0;
        GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentShader, error);
        if (!fs) {
            gl_.DeleteShader(vs);
            return 0;
        }
        GLuint program = gl_.CreateProgram();
        gl_.AttachShader(program, vs);
        gl_.AttachShader(program, fs);
        gl_.LinkProgram(program);
        gl_.DeleteShader(vs);
        gl_.DeleteShader(fs);
        if (!Succeeded(program, GL_LINK_STATUS, gl_.GetProgramiv, gl_.GetProgramInfoLog, "shader link failed: ", error)) {
            gl_.DeleteProgram(program);
            return 0;
        }
        return program;
    }

    // Whether a compile or link went through; else the driver's log in *error.
    template <class GetStatus, class GetLog>
    static bool Succeeded(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, const char* what,
                          std::string* error)
    {
        GLint ok = 0;
        getStatus(object, status, &ok);
        if (ok) return true;
        char log[1024] = {};
        getLog(object, sizeof log, nullptr, log);
        *error = std::string(what) + log;
        return false;
    }

    GLuint Compile(GLenum kind, const char* source, std::string* error)
    {
        GLuint shader = gl_.CreateShader(kind);
        gl_.ShaderSource(shader, 1, &source, nullptr);
        gl_.CompileShader(shader);
        if (!Succeeded(shader, GL_COMPILE_STATUS, gl_.GetShaderiv, gl_.GetShaderInfoLog, "shader compile failed: ", error)) {
            gl_.DeleteShader(shader);
            return 0;
        }
        return shader;
    }

    void BeginFrameRecord()
    {
        recording_ = true;
        signature_.clear();
        clearedTargets_.clear();
        frameForced_ = false;
        const Texture* target = renderTarget_.get();
        RecordBytes(&target, sizeof target);
        RecordBytes(&viewport_, sizeof viewport_);
        RecordBytes(&state_, sizeof state_);
        RecordBytes(&cullMode_, sizeof cullMode_);
        startBytes_ = signature_.size();
        startTarget_ = renderTarget_;
        startViewport_ = viewport_;
    }

    void EndFrameRecord()
    {
        recording_ = false;
        clearedTargets_.clear();
        frameForced_ = false;
    }

    void Record(Op op)
    {
        if (!recording_) BeginFrameRecord();
        signature_.push_back(static_cast<std::uint8_t>(op));
    }

    void RecordBytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        signature_.insert(signature_.end(), bytes, bytes + size);
    }

    // A texture by its address, kept alive with the record so that the address stays its own.
    void RecordTexture(const TexturePtr& texture)
    {
        const Texture* address = texture.get();
        RecordBytes(&address, sizeof address);
        if (texture) frameTextures_.push_back(texture);
    }

    void DropRecorded()
    {
        commands_.clear();
        quads_.clear();
    }

    // Carries out what was recorded so far: the quads go to GL in one buffer, then the calls;
    // with `damage`, drawing into each listed target stays inside its rectangle, and with
    // `backDamage` drawing into the back buffer. The calls and quads carried out are kept in
    // flushedCommands_ and flushedQuads_ until the next flush.
    void Flush(const std::vector<Damage>* damage = nullptr, const Rect* backDamage = nullptr)
    {
        flushedCommands_.clear();
        flushedQuads_.clear();
        if (commands_.empty()) {
            quads_.clear();
            return;
        }
        damageLimits_ = damage;
        backLimit_ = backDamage;
        LimitToDamage();
        if (limited_) ApplyViewport();
        // What a later quad over the whole target hides is not drawn.
        hidden_.assign(commands_.size(), false);
        for (std::size_t i = 0, segment = 0; i < commands_.size(); ++i) {
            const Command& command = commands_[i];
            if (command.op == Op::SetTarget) {
                segment = i + 1;
            } else if (command.op == Op::Draw && command.covers) {
                for (std::size_t j = segment; j < i; ++j) {
                    if (commands_[j].op == Op::Draw || commands_[j].op == Op::Clear) hidden_[j] = true;
                }
                segment = i;
            }
        }
        const std::size_t quadCount = quads_.size() / 4;
        bool drawable = true;
        if (quadCount > 0) {
            drawable = EnsureIndices(quadCount);
            // The same storage frame after frame: a flush ends in a present or a read-back, which
            // wait for its draws, so nothing still reads the old contents, and the rasterizer
            // neither allocates nor faults in fresh memory for every frame.
            const std::size_t bytes = quads_.size() * sizeof(ClipVertex);
            if (drawable && bytes > bufferBytes_) {
                bufferBytes_ = std::max({bytes, bufferBytes_ * 2, std::size_t{64} << 10});
                gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_DYNAMIC_DRAW);
            }
            if (drawable) gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads_.data());
        }
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            const Command& command = commands_[i];
            if (hidden_[i]) continue;
            switch (command.op) {
            case Op::SetTarget:
                glTarget_ = command.texture;
                LimitToDamage();
                BindTarget();
                break;
            case Op::Clear:
                if (!limitEmpty_) ClearNow(command.argb);
                break;
            case Op::Viewport:
                glViewport_ = command.viewport;
                ApplyViewport();
                break;
            case Op::Filter: gl_.BindSampler(0, samplers_[command.filter == Filter::Point ? 0 : 1]); break;
            case Op::BlendEnable:
                if (command.enable) gl_.Enable(GL_BLEND);
                else gl_.Disable(GL_BLEND);
                break;
            case Op::Blend:
                gl_.BlendEquation(ToGl(command.blendOp));
                gl_.BlendFunc(ToGl(command.source), ToGl(command.destination));
                break;
            case Op::Cull:
                if (command.cull == CullMode::None) gl_.Disable(GL_CULL_FACE);
                else gl_.Enable(GL_CULL_FACE);
                break;
            case Op::Draw: {
                if (!drawable || limitEmpty_) break;
                // Inside a limit only the run of quads that reaches it: a software rasterizer
                // pays for every draw call and every quad, even those the scissor throws away.
                Command run = command;
                if (limited_ && !LimitRun(run)) break;
                if (command.opaque) gl_.Disable(GL_BLEND);
                DrawNow(run);
                if (command.opaque) gl_.Enable(GL_BLEND);  // opaque quads are only drawn while it is on
                break;
            }
            }
        }
        if (limited_) {
            damageLimits_ = nullptr;
            backLimit_ = nullptr;
            LimitToDamage();
            ApplyViewport();
        }
        damageLimits_ = nullptr;
        backLimit_ = nullptr;
        flushedCommands_.swap(commands_);
        flushedQuads_.swap(quads_);
        DropRecorded();
    }

    // Whether this frame repeats the one on screen call for call, but for draws added or dropped
    // at one point of the record (a letter that appears, a sprite that goes: only draws, so the
    // state every other call sees is the same); then damage_ lists, for each off-screen target it
    // draws into, the rectangle that can differ (empty: nothing), and backDamage_ that of the
    // back buffer when backDamageKnown_. A draw whose quads or picture changed, or that is drawn
    // another way (blending, program), can differ only where its quads are, in either frame;
    // the draws added or dropped wherever theirs are.
    bool FindDamage()
    {
        if (signature_.size() < startBytes_ || shownSignature_.size() < startBytes_ ||
            !std::equal(signature_.begin(), signature_.begin() + static_cast<std::ptrdiff_t>(startBytes_),
                        shownSignature_.begin()))
            return false;
        damage_.clear();
        backDamage_ = {};
        backDamageKnown_ = true;
        shownTargets_.clear();
        const int backWidth = parameters_.backBufferWidth, backHeight = parameters_.backBufferHeight;
        const Texture* target = startTarget_.get();
        Viewport viewport = startViewport_;
        Damage* entry = nullptr;
        auto enter = [&](const Texture* t) {
            target = t;
            entry = nullptr;
            if (!t) return;
            for (Damage& d : damage_) {
                if (d.target == t) entry = &d;
            }
            if (!entry) entry = &damage_.emplace_back(Damage{t, {}});
        };
        enter(target);
        const bool added = commands_.size() > shownCommands_.size();
        const std::size_t extra = added ? commands_.size() - shownCommands_.size() : shownCommands_.size() - commands_.size();
        bool extraPlaced = extra == 0;
        // Index in quads_ minus index in shownQuads_ of the same quad, after the extra draws.
        std::int64_t shift = 0;
        std::size_t i = 0, j = 0;  // next call of this frame, of the frame on screen
        while (i < commands_.size() || j < shownCommands_.size()) {
            const bool paired = i < commands_.size() && j < shownCommands_.size() &&
                                SameCall(commands_[i], shownCommands_[j], shift);
            if (!paired) {
                // The one place where the extra draws may stand.
                if (extraPlaced) return false;
                extraPlaced = true;
                const std::vector<Command>& list = added ? commands_ : shownCommands_;
                std::size_t& at = added ? i : j;
                if (at + extra > list.size()) return false;
                std::int64_t quads = 0;
                for (std::size_t e = at; e < at + extra; ++e) {
                    if (list[e].op != Op::Draw) return false;
                    if (!DamageWhole(list[e], added ? quads_ : shownQuads_, entry, target, viewport)) return false;
                    quads += list[e].quadCount;
                }
                shift = added ? quads : -quads;
                at += extra;
                continue;
            }
            const Command& a = commands_[i++];
            const Command& b = shownCommands_[j++];
            switch (a.op) {
            case Op::SetTarget:
                // Drawn into after its picture was used: the picture used is not the one the
                // target ends up with, which is all a limited redraw restores.
                if (a.texture && std::find(shownTargets_.begin(), shownTargets_.end(), a.texture.get()) != shownTargets_.end())
                    return false;
                enter(a.texture.get());
                viewport = {0, 0, target ? target->Width() : parameters_.backBufferWidth,
                            target ? target->Height() : parameters_.backBufferHeight, 0.0f, 1.0f};
                break;
            case Op::Clear:
                if (a.argb != b.argb) return false;
                break;
            case Op::Viewport:
                if (!(a.viewport == b.viewport)) return false;
                viewport = a.viewport;
                break;
            case Op::Filter:
                if (a.filter != b.filter) return false;
                break;
            case Op::BlendEnable:
                if (a.enable != b.enable) return false;
                break;
            case Op::Blend:
                if (a.blendOp != b.blendOp || a.source != b.source || a.destination != b.destination) return false;
                break;
            case Op::Cull:
                if (a.cull != b.cull) return false;
                break;
            case Op::Draw: {
                const bool targetPicture = a.texture && a.texture->GetUsage() == Usage::RenderTarget;
                // The white program draws a white quad as the modulating one does: not a change.
                bool newPicture = a.modulate != b.modulate || a.opaque != b.opaque;
                // A picture of which only a known rectangle changed (a letter added to a page's
                // letters) changes the quads that show that rectangle, and only there.
                Rect texels;
                bool texelsKnown = false;
                if (!newPicture && a.version != b.version) {
                    texelsKnown = !targetPicture && a.texture && KnownChange(*a.texture, b.version, &texels);
                    newPicture = !texelsKnown;
                }
                if (!entry) {
                    AddBackDamage(a, b.firstQuad, newPicture, viewport, backWidth, backHeight,
                                  texelsKnown ? &texels : nullptr);
                    break;
                }
                // A target's picture drawn into another target: its changes would not show here.
                if (targetPicture) return false;
                for (std::uint32_t q = 0; q < a.quadCount; ++q) {
                    const ClipVertex* now = &quads_[(static_cast<std::size_t>(a.firstQuad) + q) * 4];
                    const ClipVertex* before = &shownQuads_[(static_cast<std::size_t>(b.firstQuad) + q) * 4];
                    if (!newPicture && std::memcmp(now, before, sizeof(ClipVertex) * 4) == 0) {
                        if (texelsKnown)
                            entry->rect.Add(MapRect(now, texels, a.texture->Width(), a.texture->Height(), viewport, target->Width(), target->Height()));
                        continue;
                    }
                    entry->rect.Add(Bounds(now, viewport, target->Width(), target->Height()));
                    entry->rect.Add(Bounds(before, viewport, target->Width(), target->Height()));
                }
                break;
            }
            }
        }
        return extraPlaced && static_cast<std::int64_t>(quads_.size() / 4) ==
                                  static_cast<std::int64_t>(shownQuads_.size() / 4) + shift;
    }

    // The texels of a picture changed after `version`, when only known rectangles changed since.
    static bool KnownChange(Texture& picture, std::uint64_t version, Rect* texels)
    {
        std::lock_guard<std::mutex> lock(picture.Mutex());
        return picture.ChangedSince(version, texels);
    }

    // Whether two calls stand for each other in two frames: the same kind, target or picture,
    // and for draws as many quads at the same place of their frames' quads.
    static bool SameCall(const Command& a, const Command& b, std::int64_t shift)
    {
        if (a.op != b.op) return false;
        if (a.op == Op::SetTarget) return a.texture == b.texture;
        if (a.op != Op::Draw) return true;
        return a.texture == b.texture && a.quadCount == b.quadCount &&
               static_cast<std::int64_t>(a.firstQuad) == static_cast<std::int64_t>(b.firstQuad) + shift;
    }

    // Adds all that a draw only one of the two frames has can touch; false when that cannot be
    // told (a target's picture drawn into another target).
    bool DamageWhole(const Command& draw, const std::vector<ClipVertex>& quads, Damage* entry, const Texture* target,
                     const Viewport& viewport)
    {
        const Texture* picture = draw.texture.get();
        const bool targetPicture = picture && picture->GetUsage() == Usage::RenderTarget;
        if (entry && targetPicture) return false;
        if (targetPicture) shownTargets_.push_back(picture);
        for (std::uint32_t q = draw.firstQuad; q < draw.firstQuad + draw.quadCount; ++q) {
            const ClipVertex* corners = &quads[static_cast<std::size_t>(q) * 4];
            if (entry) entry->rect.Add(Bounds(corners, viewport, target->Width(), target->Height()));
            else backDamage_.Add(Bounds(corners, viewport, parameters_.backBufferWidth, parameters_.backBufferHeight));
        }
        return true;
    }

    // Adds to backDamage_ what a draw into the back buffer can change: the quads that moved or
    // changed, and for a target's picture, its changed rectangle as the quads put it on screen.
    // `shownFirst` is where the draw's quads stood in the frame on screen.
    // Texels of the picture that changed from the frame on screen, `texels` when known.
    void AddBackDamage(const Command& draw, std::uint32_t shownFirst, bool newPicture, const Viewport& viewport,
                       int width, int height, const Rect* texels)
    {
        const Texture* picture = draw.texture.get();
        const bool targetPicture = picture && picture->GetUsage() == Usage::RenderTarget;
        const Rect* changed = texels;
        if (targetPicture) {
            shownTargets_.push_back(picture);
            // A target this frame does not draw into holds what it held for the frame on screen.
            for (const Damage& d : damage_) {
                if (d.target == picture && !d.rect.Empty()) changed = &d.rect;
            }
        }
        for (std::uint32_t q = 0; q < draw.quadCount; ++q) {
            const ClipVertex* now = &quads_[(static_cast<std::size_t>(draw.firstQuad) + q) * 4];
            const ClipVertex* before = &shownQuads_[(static_cast<std::size_t>(shownFirst) + q) * 4];
            if (newPicture || std::memcmp(now, before, sizeof(ClipVertex) * 4) != 0) {
                backDamage_.Add(Bounds(now, viewport, width, height));
                backDamage_.Add(Bounds(before, viewport, width, height));
            } else if (changed) {
                backDamage_.Add(MapRect(now, *changed, picture->Width(), picture->Height(), viewport, width, height));
            }
        }
    }

    // The damage rectangle of the bound target, when the flush has one for it.
    void LimitToDamage()
    {
        limited_ = false;
        limitEmpty_ = false;
        if (!glTarget_) {
            if (backLimit_) {
                limited_ = true;
                limit_ = *backLimit_;
                limitEmpty_ = limit_.Empty();
            }
            return;
        }
        if (!damageLimits_) return;
        for (const Damage& d : *damageLimits_) {
            if (d.target != glTarget_.get()) continue;
            limited_ = true;
            limit_ = d.rect;
            limitEmpty_ = d.rect.Empty();
        }
        // A target the damage list does not name was not drawn into by the frame on screen.
        if (!limited_) {
            limited_ = true;
            limitEmpty_ = false;
            limit_ = {0, 0, glTarget_->Width(), glTarget_->Height()};
        }
    }

    // Narrows a draw to its quads from the first to the last that can touch the limit rectangle;
    // false when none can.
    bool LimitRun(Command& run) const
    {
        const int width = glTarget_ ? glTarget_->Width() : parameters_.backBufferWidth;
        const int height = glTarget_ ? glTarget_->Height() : parameters_.backBufferHeight;
        auto reaches = [&](std::uint32_t q) {
            const Rect r = Bounds(&quads_[static_cast<std::size_t>(q) * 4], glViewport_, width, height);
            return !r.Empty() && r.x0 < limit_.x1 && limit_.x0 < r.x1 && r.y0 < limit_.y1 && limit_.y0 < r.y1;
        };
        std::uint32_t first = run.firstQuad, end = run.firstQuad + run.quadCount;
        while (first < end && !reaches(first)) ++first;
        while (end > first && !reaches(end - 1)) --end;
        run.firstQuad = first;
        run.quadCount = end - first;
        return run.quadCount > 0;
    }

    // An expose or a size change of the window: its next frame is drawn whole whatever it shows.
    static int WindowEvents(void* self, SDL_Event* event)
    {
        auto* device = static_cast<GlDevice*>(self);
        if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(device->window_)) {
            switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: device->wholeFrames_.Force(); break;
            default: break;
            }
        }
        return 0;
    }

    Gl gl_;
    SDL_Window* window_;
    SDL_GLContext context_;
    bool ownsWindow_;
    PresentParameters parameters_;
    std::shared_ptr<GlGarbage> garbage_ = std::make_shared<GlGarbage>();
    static constexpr int kPrograms = 3;
    GLuint programs_[kPrograms] = {};  // diffuse only, texture times diffuse, texture alone
    GLint correctionLocations_[kPrograms] = {-1, -1, -1};
    int currentProgram_ = 0;
    GLuint vertexArray_ = 0, buffer_ = 0, indexBuffer_ = 0;
    std::size_t bufferBytes_ = 0;  // storage of buffer_
    std::size_t indexCapacity_ = 0;
    GLuint samplers_[2] = {};
    GLint maxTextureSize_ = 0;
    TexturePtr renderTarget_;  // as recorded
    TexturePtr glTarget_;      // as bound on the context
    TexturePtr texture_;
    FrameState state_;
    std::vector<Command> commands_, flushedCommands_, shownCommands_;
    std::vector<ClipVertex> quads_, flushedQuads_, shownQuads_;
    bool shownComplete_ = false;  // shownCommands_ and shownQuads_ hold the whole frame on screen
    std::size_t startBytes_ = 0;  // the frame's starting state at the head of its signature
    TexturePtr startTarget_;
    Viewport startViewport_;
    std::vector<Damage> damage_;
    std::vector<bool> hidden_;  // during a flush: calls a later quad hides
    const std::vector<Damage>* damageLimits_ = nullptr;  // during a flush
    const Rect* backLimit_ = nullptr;                     // during a flush
    Rect backDamage_;              // the back buffer's rectangle that can differ from the frame on screen
    bool backDamageKnown_ = false;
    std::vector<const Texture*> shownTargets_;  // during FindDamage: targets whose pictures were drawn
    std::unique_ptr<WindowPresenter> presenter_;
    bool backKept_ = false;  // the back buffer holds the whole frame on screen
    std::uint64_t regionPresents_ = 0;
    std::uint64_t drawCalls_ = 0;
    bool limited_ = false, limitEmpty_ = false;          // the bound target's drawing is limited
    Rect limit_;
    std::uint64_t partialFrames_ = 0;
    std::vector<TexelSpan> spans_;
    std::vector<std::uint8_t> signature_, shownSignature_;
    std::vector<TexturePtr> frameTextures_, shownTextures_;
    std::vector<const Texture*> clearedTargets_;
    bool recording_ = false;
    bool frameForced_ = false;
    WholeFrames wholeFrames_;
    std::uint64_t skippedFrames_ = 0;
    std::uint32_t unchangedPresents_ = 0, settledAfter_ = 0;
    std::function<void()> settled_;
    ColorSource colorSource_ = ColorSource::Diffuse;
    CullMode cullMode_ = CullMode::None;
    Matrix world_ = MatrixIdentity(), view_ = MatrixIdentity(), projection_ = MatrixIdentity();
    Viewport viewport_;    // as recorded
    Viewport glViewport_;  // as set on the context
    int targetWidth_ = 0, targetHeight_ = 0;
};

void RequestCoreContext()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

std::unique_ptr<Device> MakeDevice(SDL_Window* window, bool ownsWindow, const PresentParameters& parameters,
                                   std::string* error)
{
    RequestCoreContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *error = std::string("no GL 3.3 core context: ") + SDL_GetError();
        if (ownsWindow) SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    auto device = std::make_unique<GlDevice>(window, context, ownsWindow, parameters);
    if (!device->Setup(error)) return nullptr;
    return device;
}

class GlAdapter : public Adapter {
public:
    explicit GlAdapter(SDL_Window* window, bool ownsWindow = false) : window_(window), ownsWindow_(ownsWindow) {}
    ~GlAdapter() override
    {
        if (ownsWindow_) SDL_DestroyWindow(window_);
    }

    DisplayMode GetDesktopMode() override
    {
        SDL_DisplayMode mode{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
        return {mode.w, mode.h, FromSdl(mode.format)};
    }

    bool GetWindowSize(int& width, int& height) override
    {
        Internal::GetDrawableSize(window_, width, height);
        return width > 0 && height > 0;
    }

    std::vector<DisplayMode> GetDisplayModes(Format format) override
    {
        std::vector<DisplayMode> modes;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        const int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(display, i, &mode) == 0 && FromSdl(mode.format) == format)
                modes.push_back({mode.w, mode.h, format});
        }
        // Some drivers list no modes at all; the desktop's own mode is always there.
        const DisplayMode desktop = GetDesktopMode();
        if (modes.empty() && desktop.format == format) modes.push_back(desktop);
        return modes;
    }

    std::unique_ptr<Device> CreateDevice(DeviceType type, bool, const PresentParameters& parameters) override
    {
        // The software form asks Mesa for its rasteriser in place of a hardware driver.
        if (type == DeviceType::Software) SetOwnEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE", "1", true);
        std::string error;
        auto device = MakeDevice(window_, false, parameters, &error);
        if (!device) std::fprintf(stderr, "graphics: %s\n", error.c_str());
        return device;
    }

private:
    SDL_Window* window_;
    bool ownsWindow_;
};

bool StartVideo(std::string* error)
{
    Platform::Internal::PrepareGlDriver();
    Platform::Internal::InstallXErrorHandler();
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    *error = std::string("SDL video: ") + SDL_GetError();
    return false;
}

SDL_Window* CreateHiddenWindow(int width, int height, std::string* error)
{
    RequestCoreContext();
    SDL_Window* window = SDL_CreateWindow("zandrel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) *error = std::string("no window: ") + SDL_GetError();
    return window;
}

}  // namespace

std::unique_ptr<Adapter> CreateGlAdapter(SDL_Window* window)
{
    if (!window || !(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) return nullptr;
    return std::make_unique<GlAdapter>(window);
}

std::unique_ptr<Adapter> CreateStandaloneGlAdapter(int width, int height)
{
    std::string error;
    if (!StartVideo(&error)) return nullptr;
    SDL_Window* window = CreateHiddenWindow(width, height, &error);
    if (!window) return nullptr;
    return std::make_unique<GlAdapter>(window, true);
}

std::unique_ptr<Adapter> CreateMainWindowAdapter() { return CreateGlAdapter(Internal::MainSDLWindow()); }

std::unique_ptr<Device> CreateStandaloneGlDevice(int width, int height, std::string* error)
{
    if (!StartVideo(error)) return nullptr;
    SDL_Window* window = CreateHiddenWindow(width, height, error);
    if (!window) return nullptr;
    PresentParameters parameters{width, height, Format::X8R8G8B8, true};
    return MakeDevice(window, true, parameters, error);
}

}  // namespace Platform::Graphics
