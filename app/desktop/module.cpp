#include "app/desktop/module.h"

#include "app/desktop/desktop.h"

#include <optional>
#include <type_traits>

extern "C" bool busgame_desktop_run(const app::Options& options, const desktop::Settings& settings,
                                    std::string& whyNot, int& code) {
    // The program checks the entry's type against DesktopEntry when it looks it up.
    static_assert(std::is_same_v<decltype(&busgame_desktop_run), DesktopEntry>);
    const std::optional<int> ran = desktop::run(options, settings, whyNot);
    if (ran) code = *ran;
    return ran.has_value();
}
