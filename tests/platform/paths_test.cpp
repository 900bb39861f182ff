#include "platform/core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value) const {
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

TEST(Paths, XdgFoldersAreUsedOnlyWhenAbsolute) {
    const struct {
        const char* value;  // nullptr: not set
        const char* data;   // the expected data folder below $HOME (leading '~') or as it stands
    } cases[] = {
        {"/srv/games", "/srv/games/busgame"},   // absolute: used
        {"saves", "~/.local/share/busgame"},    // relative: ignored
        {"./saves", "~/.local/share/busgame"},  // relative: ignored
        {"", "~/.local/share/busgame"},         // empty: as if unset
        {nullptr, "~/.local/share/busgame"},    // unset
    };
    const ScopedEnv home("HOME", "/home/player");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const ScopedEnv data("XDG_DATA_HOME", c.value);
        const ScopedEnv state("XDG_STATE_HOME", c.value);
        eng::paths::setDataDir("");
        eng::paths::setStateDir("");
        std::string want = c.data;
        if (want[0] == '~') want = "/home/player" + want.substr(1);
        EXPECT_EQ(eng::paths::dataDir(), want);
        const std::string wantState =
            c.data[0] == '~' ? "/home/player/.local/state/busgame" : std::string(c.value) + "/busgame";
        EXPECT_EQ(eng::paths::stateDir(), wantState);
    }
    eng::paths::setDataDir("");
    eng::paths::setStateDir("");
}

}  // namespace
