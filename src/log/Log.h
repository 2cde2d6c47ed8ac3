#pragma once

// The program's log sink, below everything else: any code, platform code included, reports a
// line with Logging::Write. Each line goes to stderr when ZANDREL_LOG=1 is set, and to the one
// receiver attached (the debug manager); lines written while no receiver is attached are kept,
// up to a bound, and handed to the next one that attaches. A line identical to the one before
// it is not written again: "… repeated N times" follows instead, once another line comes (or
// Flush is called, or the receiver detaches), and after every FoldedRepeats repeats; a line that
// came just once more is written again instead of a count.

#include <cstddef>
#include <cstdint>
#include <string>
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

// The innermost place this thread writes from (an empty name when there is none), for work that
// runs later on behalf of a script line and should still name it.
struct Place {
    std::string name;
    int line = 0;
};
Place CurrentPlace();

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
    friend Place CurrentPlace();
    const Source* outer_;
    std::string_view name_;
    int line_;
};

// Writes the count of repeats not reported yet; the next line is written whatever it is.
void Flush();

// Hands the receiver the lines kept until now (oldest first), then every later line.
void Attach(Receiver& receiver);
// Detaches the receiver if it is the attached one; after this returns it gets no more lines.
void Detach(Receiver& receiver);

// How many lines are kept while no receiver is attached.
inline constexpr std::size_t MaxKeptLines = 4096;
// A line repeated without end is reported this often.
inline constexpr std::uint64_t FoldedRepeats = 10000;

}  // namespace Logging
