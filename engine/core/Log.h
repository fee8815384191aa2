#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// The debug log. Messages may carry rich-text colour tags ("<color=green>...</color>",
// "<b>", "<i>"): on a terminal they become ANSI colours, in files and pipes they are stripped.
// One process-wide log, because messages come from places that have no engine at hand (the
// event hub's own listener, static helpers).
namespace Debug {
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Where lines go. The default writes to stderr. A sink receives the message as raised, with
// its tags, so tests can read exactly what was logged.
using Sink = std::function<void(LogLevel, std::string_view)>;
void SetSink(Sink sink);  // an empty sink restores the default
// Also append every line, tags stripped, to this file (empty path: stop).
void SetLogFile(const std::string& path);
void SetMinimumLevel(LogLevel level);

std::string StripRichText(std::string_view text);
std::string RichTextToAnsi(std::string_view text);
}  // namespace Debug

}  // namespace Engine
