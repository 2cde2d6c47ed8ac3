// The sample game's movies: the maker's logo shown first, and the opening movie played after the
// notice and when the title screen idles. Both are MPEG-1 system streams stored as ".dat".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <exception>
#include <string>
#include <thread>

#include "Generator.h"
#include "movie/MovieEncoder.h"

namespace {

// Every frame is 1024×576 at 30 frames a second, so a three-second movie has 90 frames; audio runs
// at 44100 samples a second.
constexpr int Width = 1024;
constexpr int Height = 576;
constexpr int Fps = 30;
constexpr int SampleRate = 44100;
constexpr double Pi = 3.14159265358979323846;

// Rows are pitch bytes apart and pixels three bytes (red, green, blue), so pitch may be larger
// than 3 × Width.
void Fill(std::uint8_t* rgb, int pitch, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* p = rgb + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < Width; ++x, p += 3) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

// Blends a disc (or a ring when inner > 0) of the given colour over the picture.
void Disc(std::uint8_t* rgb, int pitch, double cx, double cy, double outer, double inner, const double colour[3],
          double opacity)
{
    // Only the square around the disc is visited, widened by a pixel for the soft edge and clamped
    // to the frame.
    const int x0 = std::max(0, int(cx - outer - 1)), x1 = std::min(Width - 1, int(cx + outer + 1));
    const int y0 = std::max(0, int(cy - outer - 1)), y1 = std::min(Height - 1, int(cy + outer + 1));
    for (int y = y0; y <= y1; ++y) {
        std::uint8_t* p = rgb + static_cast<std::size_t>(y) * pitch + x0 * 3;
        for (int x = x0; x <= x1; ++x, p += 3) {
            // Distance is measured from the pixel's centre, so a pixel whose centre lies exactly
            // on the outer radius gets half coverage.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // One pixel of soft edge on both rims.
            double a = std::clamp(outer - d + 0.5, 0.0, 1.0);
            // For a ring, coverage also fades in across the inner radius, which leaves the middle
            // untouched.
            if (inner > 0) a *= std::clamp(d - inner + 0.5, 0.0, 1.0);
            a *= opacity;
            if (a <= 0) continue;
            // Moves each channel toward the colour by a: 100 toward 200 at a = 0.5 gives 150.5,
            // stored as 150.
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(p[c] + (colour[c] - p[c]) * a + 0.5);
        }
    }
}

// A linear rise over attack seconds multiplied by an exponential fall, and 0 before the note
// starts; with attack 0.01 and decay 0.7 the value at 0.01 s is about 0.986.
double Envelope(double t, double attack, double decay) { return t < 0 ? 0 : std::min(1.0, t / attack) * std::exp(-t / decay); }

// Clamps first and then scales to just under the 16-bit limit, so summed notes above 1.0 saturate
// instead of wrapping.
std::int16_t Clip(double v) { return std::int16_t(std::clamp(v, -1.0, 1.0) * 32000); }

// Logo: a ring that opens and fills on a dark ground, to a three-note chime. Three seconds.
void DrawLogo(int frame, std::uint8_t* rgb, int pitch)
{
    const double t = frame / double(Fps);
    Fill(rgb, pitch, 12, 16, 36);
    // The ring grows over 1.2 s and everything fades out over the last 0.6 s; at t = 0.6 the ring
    // spans radii 84 to 100.
    const double grow = std::min(1.0, t / 1.2);
    const double fade = t > 2.4 ? std::max(0.0, 1.0 - (t - 2.4) / 0.6) : 1.0;
    const double gold[3] = {236, 196, 92};
    const double white[3] = {250, 248, 240};
    Disc(rgb, pitch, Width / 2.0, Height / 2.0, 40 + 120 * grow, 28 + 112 * grow, gold, fade);
    if (t > 0.8) Disc(rgb, pitch, Width / 2.0, Height / 2.0, 60 * std::min(1.0, (t - 0.8) / 0.6), 0, white, fade);
    // Three small stars that appear one by one with the notes.
    for (int i = 0; i < 3; ++i) {
        // The stars start at 0.3, 0.75 and 1.2 s, the same onsets SynthesizeLogo gives its three
        // notes.
        const double start = 0.3 + 0.45 * i;
        if (t < start) continue;
        const double a = std::min(1.0, (t - start) / 0.3) * fade;
        Disc(rgb, pitch, Width / 2.0 + (i - 1) * 200, Height / 2.0 + 200, 14, 0, gold, a);
    }
}

void SynthesizeLogo(std::int64_t first, std::int16_t* samples, int count)
{
    const double notes[3] = {523.25, 659.25, 783.99};
    for (int i = 0; i < count; ++i) {
        // first is the absolute sample index of this block, so successive calls continue the same
        // waveform.
        const double t = double(first + i) / SampleRate;
        double v = 0;
        for (int n = 0; n < 3; ++n) {
            const double s = t - (0.3 + 0.45 * n);
            if (s < 0) continue;
            const double e = Envelope(s, 0.01, 0.7);
            v += 0.25 * e * (std::sin(2 * Pi * notes[n] * s) + 0.3 * std::sin(4 * Pi * notes[n] * s));
        }
        // Samples are interleaved stereo, and the logo puts the same value in both channels.
        samples[2 * i] = samples[2 * i + 1] = Clip(v);
    }
}

// Opening: an evening sky with drifting lights over a dark horizon, to a slow chord progression.
// Six seconds.
void DrawOpening(int frame, std::uint8_t* rgb, int pitch)
{
    const double t = frame / double(Fps);
    for (int y = 0; y < Height; ++y) {
        const double k = double(y) / Height;
        const std::uint8_t r = std::uint8_t(40 + 200 * k * k), g = std::uint8_t(30 + 90 * k), b = std::uint8_t(90 + 60 * (1 - k));
        std::uint8_t* p = rgb + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < Width; ++x, p += 3) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
    const double light[3] = {255, 236, 180};
    for (int i = 0; i < 12; ++i) {
        const double speed = 20 + 9 * (i % 5);
        // The wrap spans Width + 80, so a light leaves 40 pixels past the right edge and comes
        // back 40 pixels before the left one.
        const double x = std::fmod(i * 97.0 + speed * t, Width + 80.0) - 40;
        const double y = 60 + (i * 53) % 300 + 12 * std::sin(t * 1.3 + i);
        Disc(rgb, pitch, x, y, 6 + i % 4 * 3, 0, light, 0.5 + 0.4 * std::sin(t * 2 + i));
    }
    // A dark hill along the bottom.
    for (int x = 0; x < Width; ++x) {
        // The hill's top swings between 40 and 140 pixels above the bottom of the frame.
        const double top = Height - 90 - 50 * std::sin(x / 260.0 + 0.6);
        for (int y = std::max(0, int(top)); y < Height; ++y) {
            std::uint8_t* p = rgb + static_cast<std::size_t>(y) * pitch + x * 3;
            p[0] = 20;
            p[1] = 18;
            p[2] = 40;
        }
    }
    // Fades up from black over the first 0.8 s by scaling every byte of the frame.
    const double fadeIn = std::min(1.0, t / 0.8);
    if (fadeIn < 1.0) {
        for (int y = 0; y < Height; ++y) {
            std::uint8_t* p = rgb + static_cast<std::size_t>(y) * pitch;
            for (int x = 0; x < Width * 3; ++x) p[x] = std::uint8_t(p[x] * fadeIn);
        }
    }
}

void SynthesizeOpening(std::int64_t first, std::int16_t* samples, int count)
{
    // I - vi - IV - V in C, 1.5 s each.
    static const double chords[4][3] = {{261.63, 329.63, 392.00}, {220.00, 261.63, 329.63},
                                        {174.61, 220.00, 261.63}, {196.00, 246.94, 293.66}};
    for (int i = 0; i < count; ++i) {
        const double t = double(first + i) / SampleRate;
        // The chord changes every 1.5 s and stays on the last one after 6 s; at t = 2.0, c = 1 and
        // s = 0.5, so the envelope restarts with each chord.
        const int c = std::min(3, int(t / 1.5));
        const double s = t - c * 1.5;
        const double e = Envelope(s, 0.15, 1.6);
        double left = 0, right = 0;
        for (int n = 0; n < 3; ++n) {
            // The phase uses absolute time t rather than s, so a tone shared by two chords carries
            // on without a jump.
            const double tone = std::sin(2 * Pi * chords[c][n] * t);
            // The root is louder on the left and the top note louder on the right.
            left += (n == 0 ? 0.22 : 0.14) * e * tone;
            right += (n == 2 ? 0.22 : 0.14) * e * tone;
        }
        samples[2 * i] = Clip(left);
        samples[2 * i + 1] = Clip(right);
    }
}

void Encode(const Sample::Game& game, const std::string& name, int seconds,
            void (*draw)(int, std::uint8_t*, int), void (*synth)(std::int64_t, std::int16_t*, int))
{
    Sample::MovieDescription movie;
    movie.width = Width;
    movie.height = Height;
    movie.framesPerSecond = Fps;
    movie.frameCount = seconds * Fps;
    movie.quality = 4;
    movie.sampleRate = SampleRate;
    movie.channels = 2;
    movie.drawFrame = draw;
    movie.synthesize = synth;
    std::string error;
    if (!Sample::EncodeMovie(game.ResourceFolder() / "Movie" / (name + ".dat"), movie, &error))
        throw std::runtime_error("movie: " + error);
}

}  // namespace

SAMPLE_STEP(60, "movies")
{
    // The two encodings are independent: run them side by side.
    std::exception_ptr logoError;
    // The thread holds game by reference and must not let an exception escape, so any error is
    // kept in logoError.
    std::thread logo([&] {
        try {
            Encode(game, "Vornak_logo", 3, DrawLogo, SynthesizeLogo);
        } catch (...) {
            logoError = std::current_exception();
        }
    });
    Encode(game, "HXR_OP", 6, DrawOpening, SynthesizeOpening);
    logo.join();
    // This rethrows only after the join and on this thread, so the step reports the logo's failure
    // as its own.
    if (logoError) std::rethrow_exception(logoError);
}
