// Every file the game opens goes through one checked open: a FIFO, a device, a folder or an oversized file in
// place of a game file is refused at once instead of hanging the game or being read whole.
#include "platform/core/file_open.h"

#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/media/packed_assets.h"
#include "platform/system/analytics.h"
#include "platform/core/paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs `body` in a child process that is killed after a few seconds: a hang fails the case instead of the run.
int inChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Hostile {
    const char* what;
    void (*make)(const std::string& path, files::Kind kind);
    const char* error;  // what the refusal says
};

const Hostile kHostile[] = {
    {"a FIFO", [](const std::string& p, files::Kind) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
    {"a link to /dev/zero", [](const std::string& p, files::Kind) { fs::create_symlink("/dev/zero", p); },
     "not a regular file"},
    {"a folder", [](const std::string& p, files::Kind) { fs::create_directory(p); }, "not a regular file"},
    // Sparse: as large as its kind may hold plus one byte, without taking the space.
    {"a file one byte over the cap",
     [](const std::string& p, files::Kind kind) {
         std::ofstream(p).put('{');
         fs::resize_file(p, files::sizeCap(kind) + 1);
     },
     "bytes, more than the"},
};

constexpr files::Kind kKinds[] = {
    files::Kind::Cache, files::Kind::PlayerId, files::Kind::Log,      files::Kind::Analytics, files::Kind::Scene,
    files::Kind::Pack,  files::Kind::Script,   files::Kind::Settings, files::Kind::Bindings,  files::Kind::NavCache};

TEST(FileOpen, EveryKindRefusesWhatIsNotARegularFileOrIsOverItsCapAndReadsAGoodFile) {
    for (files::Kind kind : kKinds) {
        SCOPED_TRACE(files::kindName(kind));
        EXPECT_GE(files::sizeCap(kind), 256u);
        for (const Hostile& h : kHostile) {
            SCOPED_TRACE(h.what);
            TempDir dir("file-kinds");
            const std::string path = dir.file("f");
            h.make(path, kind);
            const int code = inChild([&] {
                std::string error;
                if (files::readAll(path, kind, error)) return 1;
                if (error.find(h.error) == std::string::npos || error.find(path) == std::string::npos) return 2;
                if (files::openRead(path, kind, error)) return 3;
                // Appending to a FIFO without a reader, to a device or to a folder is refused too.
                const bool tooLarge = std::string_view(h.error) != "not a regular file";
                if (!tooLarge && files::openAppend(path, kind, error)) return 4;
                return 0;
            });
            EXPECT_EQ(code, 0) << "1: read, 2: the error does not name the file and the problem, 3: opened, "
                                  "4: opened to append, 142: hung";
        }
        TempDir dir("file-kinds");
        const std::string path = dir.file("good");
        std::ofstream(path) << "{}";
        std::string error;
        const std::optional<std::string> text = files::readAll(path, kind, error);
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, "{}");
    }
}

TEST(FileOpen, WritingAtomicallyLeavesNoTemporaryFileAndStaleOnesOfDeadRunsAreRemoved) {
    TempDir dir("file-atomic");
    const std::string path = dir.file("remote-config.json");
    std::string error;
    ASSERT_TRUE(files::writeAtomically(path, "{\"mode\":1}", files::Kind::Cache, error)) << error;
    std::string read;
    EXPECT_EQ(files::readAll(path, files::Kind::Cache, error).value_or(""), "{\"mode\":1}");

    // Left by killed runs: one of a process that is gone, one with no number; this run's own and one of a live
    // process (the parent of this test) stay, as does a file that only looks alike.
    const pid_t gone = [] {
        const pid_t p = fork();
        if (p == 0) _exit(0);
        waitpid(p, nullptr, 0);
        return p;
    }();
    for (const std::string& name :
         {path + ".tmp-" + std::to_string(gone), path + ".tmp", path + ".tmp-" + std::to_string(getpid()),
          path + ".tmp-" + std::to_string(getppid()), path + ".tmpfoo"}) {
        std::ofstream(name) << "x";
    }
    EXPECT_EQ(files::removeStaleTemporaries(path), 2);
    EXPECT_FALSE(fs::exists(path + ".tmp-" + std::to_string(gone)));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(fs::exists(path + ".tmp-" + std::to_string(getpid())));
    EXPECT_TRUE(fs::exists(path + ".tmp-" + std::to_string(getppid())));
    EXPECT_TRUE(fs::exists(path + ".tmpfoo"));
    EXPECT_TRUE(fs::exists(path));
}

// The game's own readers, each given a FIFO, a device and an oversized file where its file should be: none
// hangs, none reads it, each says which file.
TEST(FileOpen, TheGamesReadersGoThroughTheCheckedOpen) {
    struct Reader {
        const char* what;
        files::Kind kind;
        const char* name;
        // True when the reader refused the file at `path` (in `folder`).
        std::function<bool(const std::string& folder, const std::string& path)> refused;
    };
    const Reader readers[] = {
        {"a scene file", files::Kind::Scene, "Scene.json",
         [](const std::string&, const std::string& path) {
             const SceneFileRead r = readSceneFileAt(path, "Scene");
             return !r.def && r.err.find(path) != std::string::npos;
         }},
        {"a pack", files::Kind::Pack, "assets.pack",
         [](const std::string&, const std::string& path) {
             std::string err;
             return !pack::PackReader::open(path, err) && err.find(path) != std::string::npos;
         }},
        {"the log", files::Kind::Log, "busgame.log",
         [](const std::string& folder, const std::string&) {
             // Nothing to refuse loudly: the log goes on in memory, and the open does not hang.
             log::openFile(folder);
             log::info("a line after the open");
             log::openFile("");
             return true;
         }},
        {"the analytics record", files::Kind::Analytics, "analytics.jsonl",
         [](const std::string& folder, const std::string&) {
             paths::setStateDir(folder);
             try {
                 analytics::logEvent("hostile");
             } catch (const std::exception& e) {
                 return std::string(e.what()).find("analytics.jsonl") != std::string::npos;
             }
             return false;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        for (const Hostile& h : kHostile) {
            SCOPED_TRACE(h.what);
            TempDir dir("file-readers");
            const std::string path = dir.file(r.name);
            h.make(path, r.kind);
            // A file over the cap is only refused by readers; the log and analytics cut theirs when they grow.
            if (std::string_view(h.error) != "not a regular file" &&
                (r.kind == files::Kind::Log || r.kind == files::Kind::Analytics)) {
                continue;
            }
            EXPECT_EQ(inChild([&] { return r.refused(dir.path(), path) ? 0 : 1; }), 0) << "1: read, 142: hung";
        }
    }
}

}  // namespace
}  // namespace eng
