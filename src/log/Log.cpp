#include "log/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace Logging {
namespace {

struct Sink {
    std::mutex mutex;
    std::deque<std::string> kept;
    Receiver* receiver = nullptr;
    // The last line passed on, and how often it came again since (not passed on).
    std::string last;
    std::uint64_t repeats = 0;
};

Sink& TheSink()
{
    static Sink sink;
    return sink;
}

bool StderrWanted()
{
    static const bool wanted = [] {
        const char* v = std::getenv("ZANDREL_LOG");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    return wanted;
}

thread_local const Source* currentSource = nullptr;

// Passes a line on to stderr (when wanted) and to the receiver, or keeps it. Under the lock.
void Emit(Sink& sink, std::string_view text)
{
    if (StderrWanted()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (sink.receiver != nullptr) {
        sink.receiver->Receive(text);
        return;
    }
    if (sink.kept.size() >= MaxKeptLines) sink.kept.pop_front();
    sink.kept.emplace_back(text);
}

// Reports the repeats of the last line not reported yet: a single repeat is the line again (a
// count of one would be longer and say less). Under the lock.
void EmitRepeats(Sink& sink)
{
    if (sink.repeats == 0) return;
    if (sink.repeats == 1) Emit(sink, sink.last);
    else Emit(sink, "\u2026 repeated " + std::to_string(sink.repeats) + " times");
    sink.repeats = 0;
}

}  // namespace

Source::Source(std::string_view name, int line) : outer_(currentSource), name_(name), line_(line)
{
    currentSource = this;
}

Source::~Source() { currentSource = outer_; }

Place CurrentPlace()
{
    if (currentSource == nullptr) return {};
    return Place{std::string(currentSource->name_), currentSource->line_};
}

void Write(std::string_view written)
{
    std::string shown;
    const bool rewritten = currentSource != nullptr || written.find('\\') != std::string_view::npos;
    if (rewritten) {
        std::string_view body = written;
        while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
        shown.assign(body);
        for (char& c : shown) {
            if (c == '\\') c = '/';
        }
        if (const Source* source = currentSource) {
            shown += " [";
            shown += source->name_;
            shown += ":" + std::to_string(source->line_) + "]";
        }
        shown.append(written.substr(body.size()));
    }
    const std::string_view text = rewritten ? std::string_view(shown) : written;
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    // A line that comes again at once, as from a failing command in a loop, is counted rather
    // than written; the count follows when another line comes, and every FoldedRepeats repeats.
    if (text == sink.last) {
        if (++sink.repeats >= FoldedRepeats) EmitRepeats(sink);
        return;
    }
    EmitRepeats(sink);
    sink.last.assign(text);
    Emit(sink, text);
}

void Flush()
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    EmitRepeats(sink);
    sink.last.clear();
}

void Attach(Receiver& receiver)
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    // A new receiver gets its first line whatever the last one was.
    EmitRepeats(sink);
    sink.last.clear();
    for (const std::string& line : sink.kept) receiver.Receive(line);
    sink.kept.clear();
    sink.receiver = &receiver;
}

void Detach(Receiver& receiver)
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    if (sink.receiver != &receiver) return;
    EmitRepeats(sink);
    sink.last.clear();
    sink.receiver = nullptr;
}

}  // namespace Logging
