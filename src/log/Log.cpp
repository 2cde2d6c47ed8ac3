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

}  // namespace

void Write(std::string_view text)
{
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
