/*
 * Keeps one message with an end time, plus the recent ones, in a Board made on first use. Nothing
 * runs when the time is up: the text is emptied when current() is next asked after it.
 */
#include "platform/core/notice.h"

#include "platform/core/log.h"

#include <chrono>
#include <mutex>

namespace eng::notice {
namespace {

struct Board {
    std::mutex mutex;
    std::string text;
    std::chrono::steady_clock::time_point until;
    std::vector<std::string> history;
};

Board& board() {
    static Board b;
    return b;
}

}  // namespace

void show(std::string text, double seconds) {
    log::info("notice to the player: " + text);
    Board& b = board();
    std::lock_guard lock(b.mutex);
    b.until = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // Making room before the push keeps the list at 50 at most.
    if (b.history.size() >= 50) b.history.erase(b.history.begin());
    // Copied here first, since the next line moves text away.
    b.history.push_back(text);
    b.text = std::move(text);
}

std::string current() {
    Board& b = board();
    std::lock_guard lock(b.mutex);
    if (!b.text.empty() && std::chrono::steady_clock::now() >= b.until) b.text.clear();
    return b.text;
}

const std::vector<std::string>& history() { return board().history; }

void clear() {
    Board& b = board();
    std::lock_guard lock(b.mutex);
    b.text.clear();
}

}  // namespace eng::notice
