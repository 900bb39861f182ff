// The game's start-up in a program linked the ordinary way, without the layers' whole archives: the linker keeps
// only what main reaches, every registration beside a component class is dropped, and the start must say so.
#include "app/runner/app.h"

#include <filesystem>

int main() {
    app::Options o;
    o.dataDir = (std::filesystem::temp_directory_path() / "busgame-thin-link").string();
    o.scratchData = true;
    return app::init(o) ? 0 : 1;
}
