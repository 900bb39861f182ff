#include "platform/core/log.h"

#include "platform/core/paths.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace eng::log {
namespace {

struct Sink {
    std::vector<LogLine> lines;
    bool echo = true;
    std::unique_ptr<std::ofstream> file;
};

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
    s.file = std::make_unique<std::ofstream>(folder + "/busgame.log", std::ios::app);
}

}  // namespace eng::log
