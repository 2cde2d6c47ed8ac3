#include "log/Log.h"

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

}  // namespace

Source::Source(std::string_view name, int line) : outer_(currentSource), name_(name), line_(line)
{
    currentSource = this;
}

Source::~Source() { currentSource = outer_; }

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
    if (StderrWanted()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    if (sink.receiver != nullptr) {
        sink.receiver->Receive(text);
        return;
    }
    if (sink.kept.size() >= MaxKeptLines) sink.kept.pop_front();
    sink.kept.emplace_back(text);
}

void Attach(Receiver& receiver)
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    for (const std::string& line : sink.kept) receiver.Receive(line);
    sink.kept.clear();
    sink.receiver = &receiver;
}

void Detach(Receiver& receiver)
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    if (sink.receiver == &receiver) sink.receiver = nullptr;
}

}  // namespace Logging
