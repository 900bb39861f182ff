#include "platform/core/log.h"

#include "platform/core/paths.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace eng::log {
namespace {

// The log file is cut at this size: busgame.log becomes busgame.log.1, the older ones move up, and the oldest
// beyond kKeptLogs is removed.
std::uintmax_t g_maxLogBytes = 4u << 20;
constexpr int kKeptLogs = 3;

struct Sink {
    std::vector<LogLine> lines;
    bool echo = true;
    std::unique_ptr<std::ofstream> file;
    std::string path;
    std::uintmax_t bytes = 0;  // in the current file
};

void rotate(Sink& s) {
    s.file.reset();
    std::error_code ec;
    std::filesystem::remove(s.path + "." + std::to_string(kKeptLogs), ec);
    for (int n = kKeptLogs - 1; n >= 1; --n) {
        std::filesystem::rename(s.path + "." + std::to_string(n), s.path + "." + std::to_string(n + 1), ec);
    }
    std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file = std::make_unique<std::ofstream>(s.path, std::ios::app);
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
    s.lines.push_back({level, std::string(text)});
    if (s.echo) {
        std::cerr << prefix(level) << ": " << text << '\n';
    }
    if (s.file && *s.file) {
        *s.file << prefix(level) << ": " << text << '\n';
        s.file->flush();
        s.bytes += text.size() + 10;
        if (s.bytes > g_maxLogBytes) rotate(s);
    }
}

}  // namespace

void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

const std::vector<LogLine>& lines() { return sink().lines; }
void clearMemory() { sink().lines.clear(); }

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
    s.file.reset();
    if (folder.empty()) return;
    if (!paths::makeDirs(folder)) return;
    s.path = folder + "/busgame.log";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(s.path, ec);
    s.bytes = ec ? 0 : size;
    s.file = std::make_unique<std::ofstream>(s.path, std::ios::app);
    if (s.bytes > g_maxLogBytes) rotate(s);
}

void setFileSizeLimitForTests(std::uintmax_t bytes) { g_maxLogBytes = bytes; }

}  // namespace eng::log
