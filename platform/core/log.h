// Engine log: plain information, warning and error lines, written to standard
// error and to busgame.log in the game's XDG state folder. Tests read the lines
// back from memory.
#pragma once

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

// Every line written since start (or since clearMemory), oldest first.
const std::vector<LogLine>& lines();
void clearMemory();

// Count of lines at a level whose text contains `needle`.
int count(LogLevel level, std::string_view needle = {});

// Standard error output on or off (tests silence it); the file and memory still get every line.
void setEcho(bool on);

// Opens the log file in the given folder (created when missing); empty closes it.
void openFile(const std::string& folder);

}  // namespace log
}  // namespace eng
