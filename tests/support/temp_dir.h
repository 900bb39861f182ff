// A fresh folder under the system's temporary folder (TMPDIR, else /tmp), removed with everything in it when the
// object goes, also when a test left read-only folders inside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace test {

class TempDir {
public:
    // `label` becomes part of the folder's name, busgame-LABEL-XXXXXX.
    explicit TempDir(std::string_view label = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("busgame-" + std::string(label) + "-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot create a temporary folder from " + pattern);
        path_ = name.data();
    }

    ~TempDir() {
        std::error_code ec;
        makeRemovable(path_);
        std::filesystem::remove_all(path_, ec);
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing slash.
    const std::string& path() const { return path_; }

    // The path of `name` inside the folder (nothing is created).
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    static void makeRemovable(const std::filesystem::path& dir) {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.is_directory(ec) && !entry.is_symlink(ec)) makeRemovable(entry.path());
        }
    }

    std::string path_;
};

}  // namespace test
