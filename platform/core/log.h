// Engine log: plain information, warning and error lines, written to standard
// error and to busgame.log in the game's XDG state folder. Tests read the lines
// back from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

// The newest lines written since start (or since clearMemory), oldest first. Memory keeps a window of the newest
// lines (4,096 unless setMemoryLimit says otherwise); older ones are only in the file.
const std::vector<LogLine>& lines();
void clearMemory();

// Lines that have left the front of lines() since start (dropped from the window or cleared): line i of lines() is
// the (dropped() + i)th line written, so a reader that keeps that number keeps its place.
std::size_t dropped();

// The most lines memory keeps.
void setMemoryLimit(std::size_t lines);

// Count of lines at a level whose text contains `needle`.
int count(LogLevel level, std::string_view needle = {});

// Standard error output on or off (tests silence it); the file and memory still get every line.
void setEcho(bool on);

// Opens the log file busgame.log in the given folder (created when missing); empty closes it. The file is cut at
// 4 MB: it becomes busgame.log.1 and the older ones busgame.log.2 and .3; an older one is removed.
void openFile(const std::string& folder);
// Tests only: another size at which the file is cut.
void setFileSizeLimitForTests(std::uintmax_t bytes);

}  // namespace log
}  // namespace eng
