#pragma once

// The script reader: reads the playing script a chunk at a time, up to and including the next
// line that holds a page ("pb") or wait ("wait") tag, and queues the chunk's elements, each
// carrying its line index. At the end of the file it queues one "scenarioend" and closes. A long
// stretch without a page or wait is read in several chunks, each ending after the line that
// brought it to MaxChunkElements, so that what a chunk holds does not grow with the script; or
// after the line that brought its reading to MaxChunkBytes, elements made or not, so that a long
// run of comment or blank lines is read in pieces: the executor reads on past such a cut chunk
// within the frame's bounds, and the next frame goes on where the frame stopped.
//
// Scripts are "<scenario folder><name>.qv" in CP932, from the archives when the setting "pack"
// is 2, else from disk. Each line has its comment ("//" to the end) cut and, unless it is a
// speaker line, the heroine's names filled in before it is parsed.

#include <atomic>
#include <cstdint>
#include <string>

#include "io/TextFileReader.h"
#include "scenario/Element.h"
#include "scenario/ElementParser.h"

namespace Scenario {

// Lines longer than this (in bytes of UTF-8) are cut, with a log line.
inline constexpr std::size_t MaxScriptLineBytes = 8192;
// A chunk ends after the line that brings it to this many elements, page or wait or not.
inline constexpr std::size_t MaxChunkElements = 4096;
// A chunk ends after the line that brings its reading to this many bytes of the file. Small: a
// frame's bounds are checked between chunks, and blank lines, the dearest reading per byte, make
// no element.
inline constexpr std::uint64_t MaxChunkBytes = 32 * 1024;

// The path of a script by its bare name.
std::string ScriptPath(const std::string& scriptName);
// Opens a script as the reader does; false when it cannot be opened.
bool OpenScript(IO::StdioFileMediator& file, const std::string& scriptName);
// Cuts a line at its first "//".
void CutComment(std::string& line);

class ScenarioParser {
public:
    // `backQueue` receives the parsed elements.
    explicit ScenarioParser(ElementCollector* backQueue = nullptr) : back_(backQueue) {}
    virtual ~ScenarioParser() { Close(); }

    void SetQueue(ElementCollector* backQueue) { back_ = backQueue; }

    // Closes what is open and opens the script at its first line; false when it cannot be
    // opened. Takes the heroine's names as they are now, and lets the read marks scan the
    // script. Window thread.
    bool Open(const std::string& scriptName);
    // As Open, but a script still held from the last reading (open, or read to its end) and
    // unchanged since is read again from its first line without opening it anew: a jump within
    // a script costs no file open, nor a copy of an archive entry.
    bool Reopen(const std::string& scriptName);
    // Queues one chunk: 1 when it stopped after a page or wait line (or after the line that
    // brought it to `maxElements`, or its reading to MaxChunkBytes: then it may hold no element),
    // 0 at the end of the file (after queueing "scenarioend") or when nothing is open. The next
    // chunk goes on at the line after.
    int ParseChunk(std::size_t maxElements = MaxChunkElements);
    // Moves on until the line counter reaches `lineIndex` or the file ends. Far lines are reached
    // through the byte offsets the block search noted for the script, so a jump near the end of
    // a long script does not read all the lines before it.
    void SkipLines(int lineIndex);
    void Close();
    // The bytes of the file read so far, on any thread: what reading costs a frame.
    std::uint64_t BytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
    // Whether the last chunk ended at MaxChunkBytes or at its element bound, short of a page or
    // wait line and of the end of the file: the story has not reached a pause there.
    bool LastChunkCut() const { return cut_; }

    bool IsOpen() const { return open_; }
    int LineCounter() const { return lineCounter_; }
    const std::string& ScriptName() const { return scriptName_; }

    // Fills "%name%" with the heroine's given name, then "%family%" with her family name, each
    // in one pass; true when the text held either. Uses the play data's names.
    static bool ReplacePlayerName(std::string& text);
    static bool ReplacePlayerName(std::string& text, const std::string& givenName, const std::string& familyName);

    // Reads one line of a script as the program's text: CP932 converted, cut at MaxScriptLineBytes.
    // Logs a cut line and bytes that are no CP932 character, naming the script and line.
    static bool ReadLine(IO::StdioFileMediator& file, std::string& line, const std::string& scriptName, int lineIndex);
    // The same without the log lines.
    static bool ReadLine(IO::StdioFileMediator& file, std::string& line);

private:
    // The reading of a script begins at its first line.
    void Begin(const std::string& scriptName);
    // Adds what the file was read since `from` to the bytes read.
    void Count(std::uint64_t from);

    ElementCollector* back_;
    IO::StdioFileMediator file_;
    // What was opened, so that Reopen can tell whether the file is still the same.
    IO::SourceStamp stamp_;
    std::atomic<std::uint64_t> bytesRead_{0};
    ElementParser parser_;
    std::string scriptName_;
    std::string givenName_;
    std::string familyName_;
    int lineCounter_ = 0;
    bool open_ = false;
    // Set when the last chunk was cut (LastChunkCut).
    bool cut_ = false;
};

// Finds where the story goes on after a jump, a condition or a choice: the first "block" tag of
// the given name (or the first element of the given tag for others, such as "else" and "/if") at
// or after the start line. The lines of a script's "block", "else" and "/if" tags are found in
// one pass the first time the script is searched and kept while the script stays as it was read,
// so that later searches read no file; other tags are searched in the file itself.
class BlockSearcher {
public:
    virtual ~BlockSearcher() = default;
    // `line` receives the index of the line after the hit (after the last line read when there
    // is none). False for an empty script name, a script that cannot be opened, or no hit.
    bool Search(const std::string& scriptName, const std::string& blockName, int& line, const std::string& tag,
                int startLine);
};

}  // namespace Scenario
