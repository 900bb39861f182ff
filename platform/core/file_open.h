// The one way the game opens its files. Any file it reads or appends to can be replaced by something hostile: a
// FIFO would block the open or the read for ever, a device (/dev/zero) or a huge file would be read whole into
// memory. Every open here refuses anything but a regular file, never blocks (O_NONBLOCK, then fstat on the open
// descriptor, so the check and the use are of the same file) and holds the file to a size cap set per kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng::files {

// What a file is for; each kind has its own size cap.
enum class Kind {
    Cache,      // the remote configuration's cache
    PlayerId,   // the player's id
    Log,        // busgame.log and its older copies
    Analytics,  // analytics.jsonl and its older copies
    Scene,      // a scene file
    Pack,       // a packed asset file
    Script,     // a runner or desktop script
    Settings,   // settings files (bus designs, level lists, content lists)
    Bindings,   // the input bindings file
    NavCache,   // a cached navigation mesh
};

// The name of a kind, for messages: "cache", "player id", ...
const char* kindName(Kind kind);

// The most bytes a file of `kind` may hold. Files that are appended to (the log, analytics) are cut at their own
// sizes before they come near this.
std::uint64_t sizeCap(Kind kind);

// An open file descriptor, closed when it goes.
class File {
public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    ~File();
    File(File&& o) noexcept : fd_(o.fd_), size_(o.size_) { o.fd_ = -1; }
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The size found when the file was opened.
    std::uint64_t size() const { return size_; }
    void setSize(std::uint64_t s) { size_ = s; }

    // Reads exactly `n` bytes at `offset`; false on a short read or an error.
    bool readAt(std::uint64_t offset, void* out, std::size_t n) const;
    // Writes all of `data` at the end (for files opened to append); false on an error (a full disk).
    bool append(std::string_view data) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Opens `path` to read. An invalid File with `error` set ("<path>: not a regular file", "... is 3221225472 bytes,
// more than the 1048576 a cache file may hold", "... No such file or directory") when it is missing, not a
// regular file or too large.
File openRead(const std::string& path, Kind kind, std::string& error);

// Opens `path` to append, creating it (mode 0644) when missing. Refuses what is not a regular file. The size of
// what is there is in size(), so the caller can cut it first.
File openAppend(const std::string& path, Kind kind, std::string& error);

// Creates or empties `path` to write it whole (a temporary file renamed over the real one afterwards).
File openReplace(const std::string& path, Kind kind, std::string& error);

// The whole of a file opened with openRead; nullopt with `error` set when it cannot be read.
std::optional<std::string> readAll(const std::string& path, Kind kind, std::string& error);

// Writes `text` to `path` through a temporary file beside it (named path.tmp-PID) renamed over it, so a reader sees
// the old file or the new one, whole. False with `error` set on failure, leaving no temporary file.
bool writeAtomically(const std::string& path, std::string_view text, Kind kind, std::string& error);

// Removes the temporary files a killed run of ours left beside `path` (path.tmp and path.tmp-PID of a process
// that is gone). Returns how many were removed.
int removeStaleTemporaries(const std::string& path);

}  // namespace eng::files
