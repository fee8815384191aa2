/*
 * Filters log messages by level and delivers each one to a sink and, if set, to a log file. The
 * public calls all meet in Write, which reads the settings held in one shared state. Tag handling
 * rests on Transform, which copies text and hands each recognised tag to a callback; stripping and
 * colouring differ only in that callback. Anything that is not a known tag passes through
 * unchanged.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace Engine::Debug {

namespace {

struct LogState {
    Sink sink;
    std::unique_ptr<std::ofstream> file;
    LogLevel minimum = LogLevel::Info;
};

// Built on first use, so static initialisers in other source files can log before this file's own
// globals would be ready.
LogState& State() {
    static LogState state;
    return state;
}

struct Tag {
    size_t length = 0;  // 0: not a tag
    bool closing = false;
    std::string_view name;   // "color", "b", "i", "size"
    std::string_view value;  // after '='
};

// Reads a rich-text tag starting at text[pos] == '<'.
Tag ParseTag(std::string_view text, size_t pos) {
    // For "<color=red>" at position 0, '>' is at 10, the body is "color=red" and the length is 11.
    // Without a closing '>' the result has length 0 and the caller treats '<' as plain text.
    const size_t end = text.find('>', pos);
    if (end == std::string_view::npos) return {};
    std::string_view body = text.substr(pos + 1, end - pos - 1);
    Tag tag;
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    const size_t eq = body.find('=');
    // With no '=', eq is npos and substr takes the whole body as the name.
    tag.name = body.substr(0, eq);
    if (eq != std::string_view::npos) tag.value = body.substr(eq + 1);
    if (tag.name != "color" && tag.name != "b" && tag.name != "i" && tag.name != "size") return {};
    tag.length = end - pos + 1;
    return tag;
}

const char* AnsiForColour(std::string_view value) {
    struct Named {
        std::string_view name;
        const char* code;
    };
    static constexpr Named table[] = {
        {"red", "\x1b[31m"},    {"green", "\x1b[32m"},  {"yellow", "\x1b[33m"}, {"blue", "\x1b[34m"},
        {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"},  {"white", "\x1b[37m"},  {"black", "\x1b[30m"},
        {"orange", "\x1b[33m"}, {"grey", "\x1b[90m"},   {"gray", "\x1b[90m"},
    };
    for (const auto& n : table)
        if (n.name == value) return n.code;
    // A value outside the table, a hex code for instance, selects the terminal's default text
    // colour.
    return "\x1b[39m";
}

// Replaces tags through onTag, which may append to the output or do nothing. "a<b>x</b> < 3"
// stripped gives "ax < 3": the last '<' starts no tag and is copied as one character, after which
// scanning resumes right behind it.
template <class OnTag>
std::string Transform(std::string_view text, OnTag onTag) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const Tag tag = ParseTag(text, i);
            if (tag.length) {
                onTag(tag, out);
                i += tag.length;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

bool StderrIsTerminal() {
    // Asked once and remembered, so redirecting stderr later in the run does not change the
    // format.
    static const bool tty = isatty(fileno(stderr)) != 0;
    return tty;
}

void DefaultSink(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    if (StderrIsTerminal()) {
        const char* colour = level == LogLevel::Error ? "\x1b[31m" : (level == LogLevel::Warning ? "\x1b[33m" : "");
        // The reset follows the prefix, so only "error: " or "warning: " takes the level's colour
        // and the message starts plain.
        std::fprintf(stderr, "%s%s\x1b[0m%s\n", colour, prefix, RichTextToAnsi(message).c_str());
    } else {
        std::fprintf(stderr, "%s%s\n", prefix, StripRichText(message).c_str());
    }
}

}  // namespace

std::string StripRichText(std::string_view text) {
    return Transform(text, [](const Tag&, std::string&) {});
}

std::string RichTextToAnsi(std::string_view text) {
    // A "size" tag matches no opening branch, so it disappears without leaving a code.
    std::string result = Transform(text, [](const Tag& tag, std::string& out) {
        if (tag.closing) {
            out += "\x1b[0m";
        } else if (tag.name == "color") {
            out += AnsiForColour(tag.value);
        } else if (tag.name == "b") {
            out += "\x1b[1m";
        } else if (tag.name == "i") {
            out += "\x1b[3m";
        }
    });
    return result;
}

void Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    // The level check comes first, so a message below the minimum reaches neither the sink nor the
    // file.
    if (static_cast<int>(level) < static_cast<int>(state.minimum)) return;
    if (state.sink)
        state.sink(level, message);
    else
        DefaultSink(level, message);
    // Independent of the sink: a custom sink replaces stderr output but not the file.
    if (state.file) {
        const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
        *state.file << prefix << StripRichText(message) << '\n';
        // Flushed per line so the last messages are already out of the stream's buffer if the
        // process dies.
        state.file->flush();
    }
}

void Log(std::string_view message) { Write(LogLevel::Info, message); }
void LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void LogError(std::string_view message) { Write(LogLevel::Error, message); }

void SetSink(Sink sink) { State().sink = std::move(sink); }
void SetMinimumLevel(LogLevel level) { State().minimum = level; }

void SetLogFile(const std::string& path) {
    LogState& state = State();
    // Closes the old file before opening the next, which also makes reopening the same path append
    // after everything written so far.
    state.file.reset();
    if (!path.empty()) state.file = std::make_unique<std::ofstream>(path, std::ios::app);
}

}  // namespace Engine::Debug
