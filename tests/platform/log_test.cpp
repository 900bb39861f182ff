// The log file is cut at its size limit and only a few old ones are kept.
#include "platform/core/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LogFile, IsCutAtItsSizeLimitKeepingTheThreeNewestOldFiles) {
    test::TempDir dir("log-rotate");
    eng::log::setFileSizeLimitForTests(10000);
    eng::log::setEcho(false);
    eng::log::openFile(dir.path());
    const std::string line(100, 'x');
    for (int i = 0; i < 2000; ++i) eng::log::info(line);  // about 220 KB: many cuts
    eng::log::info("the last line");
    eng::log::openFile("");
    eng::log::setFileSizeLimitForTests(4u << 20);
    eng::log::clearMemory();

    std::uintmax_t total = 0;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        ++files;
        total += fs::file_size(e.path());
    }
    EXPECT_EQ(files, 4) << "busgame.log and .1 to .3";
    EXPECT_TRUE(fs::exists(dir.file("busgame.log.3")));
    EXPECT_FALSE(fs::exists(dir.file("busgame.log.4")));
    EXPECT_LE(total, 4u * 10200u);
    EXPECT_LE(fs::file_size(dir.file("busgame.log")), 10200u);
}

// Memory keeps a window of the newest lines: a long run does not grow with its log, and a reader that counts lines
// from dropped() keeps its place across the drops.
TEST(LogMemory, KeepsTheNewestLinesAndCountsThoseItDropped) {
    eng::log::setEcho(false);
    eng::log::clearMemory();
    eng::log::setMemoryLimit(1000);
    const std::size_t start = eng::log::dropped();
    for (int i = 0; i < 5000; ++i) eng::log::info("line " + std::to_string(i));
    const auto& lines = eng::log::lines();
    EXPECT_LE(lines.size(), 1000u);
    EXPECT_GE(lines.size(), 750u);
    EXPECT_EQ(lines.back().text, "line 4999");
    // The line at index i of the window is the (dropped() - start + i)th written.
    const std::size_t first = eng::log::dropped() - start;
    EXPECT_EQ(lines.front().text, "line " + std::to_string(first));
    EXPECT_EQ(first + lines.size(), 5000u);
    eng::log::setMemoryLimit(4096);
    eng::log::clearMemory();
}

}  // namespace
