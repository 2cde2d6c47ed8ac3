#pragma once

// The program's log sink, below everything else: any code, platform code included, reports a
// line with Logging::Write. Each line goes to stderr when ZANDREL_LOG=1 is set, and to the one
// receiver attached (the debug manager); lines written while no receiver is attached are kept,
// up to a bound, and handed to the next one that attaches.

#include <cstddef>
#include <string_view>

namespace Logging {

class Receiver {
public:
    virtual ~Receiver() = default;
    // Called under the sink's lock: it must not write to the log itself.
    virtual void Receive(std::string_view text) = 0;
};

// Safe from any thread, at any time. The engine's paths are written with backslashes; a line
// shows them with "/" as this system writes paths.
void Write(std::string_view text);

// Where what this thread writes comes from (a script and its line, counted from 1): while a
// Source lives, each line the thread writes ends with " [name:line]", before any line feeds that
// end it. Sources nest; the innermost counts. The name must outlive the Source.
class Source {
public:
    Source(std::string_view name, int line);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

private:
    friend void Write(std::string_view text);
    const Source* outer_;
    std::string_view name_;
    int line_;
};

// Hands the receiver the lines kept until now (oldest first), then every later line.
void Attach(Receiver& receiver);
// Detaches the receiver if it is the attached one; after this returns it gets no more lines.
void Detach(Receiver& receiver);

// How many lines are kept while no receiver is attached.
inline constexpr std::size_t MaxKeptLines = 4096;

}  // namespace Logging
