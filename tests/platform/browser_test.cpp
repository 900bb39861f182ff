/*
 * Checks how web addresses are handed to an outside program and what happens when that fails. Most
 * tests write a small shell script as the opener, call openUrl, wait for the script to end and
 * read the files it left behind. Failures of a running opener come back through the main thread's
 * queue, so a test must drain that queue before it looks for their warnings. Opener, headless
 * flag, list of opened addresses and log are global and are put back around each test.
 */
#include "platform/system/browser.h"
#include "platform/core/log.h"
#include "platform/system/main_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace browser = eng::browser;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that does not exist reads as an empty string, so a missing result shows up as a failed
// comparison.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds
        // the real directory name.
        std::string pattern = (fs::temp_directory_path() / "busgame-browser-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        browser::setHeadless(false);
        browser::clearOpened();
        // The queue is drained before the log is cleared, so a late report from an earlier test is
        // not counted in this one.
        eng::drainMainThreadQueue();
        eng::log::clearMemory();
    }
    void TearDown() override {
        // The order matters: openers must have ended before their reports can be drained, and the
        // directory with their scripts goes last.
        browser::waitForOpeners(10s);
        eng::drainMainThreadQueue();
        browser::setOpener("");
        browser::setHeadless(false);
        browser::clearOpened();
        fs::remove_all(dir_);
    }

    // An opener that writes how many arguments it got, and each one, into `out`,
    // runs `extra` (shell text of ours, not of the address), and exits.
    fs::path writeOpener(const fs::path& out, const std::string& extra = "") {
        fs::create_directories(out);
        const fs::path script = dir_ / ("opener-" + out.filename().string());
        // The stream is a temporary that closes at the end of this statement; Linux refuses to run
        // a script that is still open for writing. The count file is written last, after `extra`,
        // so it is there only when the script got to its end.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "out='" << out.string() << "'\n"
                              << "i=0\n"
                              << "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$out/arg$i\"; done\n"
                              << extra << "\n"
                              << "printf '%s' \"$#\" > \"$out/count\"\n";
        // Without the execute permission the script could not be started as a program.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    fs::path dir_;
};

TEST_F(Browser, OnlyHttpAndHttpsAddressesOpen) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme may be in any case, but must be followed by "://" and something after it. A
    // leading space or a line break is refused, while spaces and semicolons within the address are
    // accepted.
    const std::vector<Case> cases = {
        {"http://a.example/privacy", true},
        {"https://a.example/privacy", true},
        {"HTTPS://A.EXAMPLE/PRIVACY", true},
        {"hTtP://a.example", true},
        {"https://a.example/?q=1;rm -rf x", true},
        {"ftp://a.example/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"https://", false},
        {"http:/a.example", false},
        {"httpsx://a.example", false},
        {" https://a.example", false},
        {"https://a.example/\nrm -rf x", false},
        {"mailto:someone@a.example", false},
    };
    // In headless mode an accepted address is recorded and logged, but no program is started.
    browser::setHeadless(true);
    std::vector<std::string> expected;
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("url \"" + c.url + "\"");
        EXPECT_EQ(browser::openUrl(c.url), c.opens);
        if (c.opens) expected.push_back(c.url);
        else ++refused;
    }
    EXPECT_EQ(browser::opened(), expected);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "refused"), refused);
    EXPECT_EQ(eng::log::count(eng::LogLevel::Info, "would open"), static_cast<int>(expected.size()));
}

TEST_F(Browser, TheOpenerGetsTheAddressUnchangedAsItsOnlyArgument) {
    // These hold characters that a shell would act on: the first would be cut at the semicolon,
    // the second would run touch, the third would be split by its quotes and pipe.
    const std::vector<std::string> urls = {
        "https://a.example/?q=1;rm -rf x",
        "HTTP://a.example/$(touch pwned)`touch pwned2`",
        "https://a.example/it's \"quoted\" & piped | > redirected * ~",
    };
    int n = 0;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        // Each address gets its own directory, so files left by an earlier one cannot pass for its
        // result.
        const fs::path out = dir_ / ("case" + std::to_string(n++));
        browser::setOpener(writeOpener(out).string());
        ASSERT_TRUE(browser::openUrl(url));
        ASSERT_TRUE(browser::waitForOpeners(10s));
        EXPECT_EQ(readFile(out / "count"), "1");
        EXPECT_EQ(readFile(out / "arg1"), url);
    }
    EXPECT_EQ(browser::opened(), urls);
    // The names are relative, so the files would turn up in the test's working directory if a
    // shell had read the address.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));
    eng::drainMainThreadQueue();
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning), 0);
}

TEST_F(Browser, ARefusedAddressNeverStartsTheOpener) {
    const fs::path out = dir_ / "refused";
    browser::setOpener(writeOpener(out).string());
    EXPECT_FALSE(browser::openUrl("file:///etc/passwd"));
    // With no wait allowed, true means that no opener is running at all.
    EXPECT_TRUE(browser::waitForOpeners(0ms));
    EXPECT_FALSE(fs::exists(out / "count"));
    EXPECT_TRUE(browser::opened().empty());
}

TEST_F(Browser, TheGameDoesNotWaitForTheOpener) {
    const fs::path out = dir_ / "slow";
    const fs::path release = dir_ / "release";
    // This opener only exits once the test lets it.
    browser::setOpener(
        writeOpener(out, "while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done").string());

    ASSERT_TRUE(browser::openUrl("https://a.example/"));
    // A wait of zero only asks: false means the script is still in its loop, which it cannot leave
    // until the release file exists.
    EXPECT_FALSE(browser::waitForOpeners(0ms)) << "the opener is still running after openUrl returned";

    // Creating this file ends the script's loop, and it then writes its count.
    std::ofstream(release) << "go";
    EXPECT_TRUE(browser::waitForOpeners(10s));
    EXPECT_EQ(readFile(out / "count"), "1");
}

TEST_F(Browser, AnOpenerThatCannotStartOrFailsIsAWarningAndTheAddressGoesToThePlayer) {
    std::vector<std::string> byHand;
    // The callback refers to a local vector, so it is removed at the end of the test, before that
    // vector is gone.
    browser::setFallback([&byHand](const std::string& url) { byHand.push_back(url); });
    browser::setOpener((dir_ / "no-such-opener").string());
    // A program that cannot be started is known at once: the call returns false, warns, and does
    // not list the address as opened.
    EXPECT_FALSE(browser::openUrl("https://a.example/"));
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "could not start"), 1);
    EXPECT_TRUE(browser::opened().empty());
    EXPECT_EQ(byHand, (std::vector<std::string>{"https://a.example/"})) << "no opener: the player is shown the address";

    const fs::path out = dir_ / "failing";
    browser::setOpener(writeOpener(out, "exit 4").string());
    // This opener does start, so the call succeeds. Its exit status is known only later and waits
    // in the queue, so warning and fallback come when the main thread drains it.
    EXPECT_TRUE(browser::openUrl("https://a.example/"));
    ASSERT_TRUE(browser::waitForOpeners(10s));
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "status 4"), 0) << "reported on the main thread only";
    eng::drainMainThreadQueue();
    EXPECT_EQ(eng::log::count(eng::LogLevel::Warning, "status 4"), 1);
    EXPECT_EQ(byHand.size(), 2u) << "an opener that fails hands the address to the player too";
    browser::setFallback({});
}

}  // namespace
