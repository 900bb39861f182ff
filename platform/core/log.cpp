#include "platform/core/log.h"

#include "platform/core/file_open.h"
#include "platform/core/paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace eng::log {
namespace {

// The log file is cut at this size: busgame.log becomes busgame.log.1, the older ones move up, and the oldest
// beyond kKeptLogs is removed.
std::uintmax_t g_maxLogBytes = 4u << 20;
constexpr int kKeptLogs = 3;

// Memory keeps the newest lines only: a long run must not grow with its log. When the window is full its oldest
// quarter goes at once, so dropping costs nothing per line.
std::size_t g_memoryLines = 4096;

struct Sink {
    std::vector<LogLine> lines;
    std::size_t dropped = 0;  // lines dropped from the front of `lines` since start
    bool echo = true;
    files::File file;
    std::string path;
    std::uintmax_t bytes = 0;  // in the current file
};

void reopen(Sink& s) {
    std::string error;
    s.file = files::openAppend(s.path, files::Kind::Log, error);
    if (!s.file) std::cerr << "warning: no log file: " << error << '\n';
}

void rotate(Sink& s) {
    s.file = files::File();
    std::error_code ec;
    std::filesystem::remove(s.path + "." + std::to_string(kKeptLogs), ec);
    for (int n = kKeptLogs - 1; n >= 1; --n) {
        std::filesystem::rename(s.path + "." + std::to_string(n), s.path + "." + std::to_string(n + 1), ec);
    }
    std::filesystem::rename(s.path, s.path + ".1", ec);
    reopen(s);
    s.bytes = 0;
}

Sink& sink() {
    static Sink s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void write(LogLevel level, std::string_view text) {
    Sink& s = sink();
    if (s.lines.size() >= g_memoryLines) {
        const std::size_t drop = std::max<std::size_t>(1, g_memoryLines / 4);
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(std::min(drop, s.lines.size())));
        s.dropped += drop;
    }
    s.lines.push_back({level, std::string(text)});
    if (s.echo) {
        std::cerr << prefix(level) << ": " << text << '\n';
    }
    if (s.file) {
        std::string line = std::string(prefix(level)) + ": ";
        line += text;
        line += '\n';
        // A full disk loses the line from the file only; memory and standard error still have it.
        if (s.file.append(line)) s.bytes += line.size();
        if (s.bytes > g_maxLogBytes) rotate(s);
    }
}

}  // namespace

void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

const std::vector<LogLine>& lines() { return sink().lines; }
void clearMemory() {
    Sink& s = sink();
    s.dropped += s.lines.size();
    s.lines.clear();
}

std::size_t dropped() { return sink().dropped; }

void setMemoryLimit(std::size_t lines) { g_memoryLines = std::max<std::size_t>(lines, 4); }

int count(LogLevel level, std::string_view needle) {
    int n = 0;
    for (const LogLine& l : sink().lines) {
        if (l.level == level && (needle.empty() || l.text.find(needle) != std::string::npos)) ++n;
    }
    return n;
}

void setEcho(bool on) { sink().echo = on; }

void openFile(const std::string& folder) {
    Sink& s = sink();
    s.file = files::File();
    if (folder.empty()) return;
    if (!paths::makeDirs(folder)) return;
    s.path = folder + "/busgame.log";
    reopen(s);
    s.bytes = s.file ? s.file.size() : 0;
    if (s.bytes > g_maxLogBytes) rotate(s);
}

void setFileSizeLimitForTests(std::uintmax_t bytes) { g_maxLogBytes = bytes; }

}  // namespace eng::log
