/*
 * Opens, reads, writes and tidies up files on POSIX descriptors. The three open functions differ
 * only in the flags and cap check they hand to openChecked, which returns a File owning the
 * descriptor, or an invalid one with the reason in `error`. readAll builds on openRead.
 * writeAtomically builds on openReplace and append, then renames its temporary file into place.
 * removeStaleTemporaries recognises leftovers by the name writeAtomically gives them, so the two
 * must agree on that pattern.
 */
#include "platform/core/file_open.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace eng::files {
namespace {

std::string describe(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// Opens with O_NONBLOCK, so neither a FIFO without a writer nor one without a reader can hold the open up, then
// looks at what was opened.
File openChecked(const std::string& path, int flags, Kind kind, bool checkCap, std::string& error) {
    // The mode 0644 counts only when `flags` has O_CREAT. O_NOCTTY keeps a terminal opened by
    // mistake from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A FIFO opened to write without a reader answers ENXIO: it is still not a file of ours.
        error = errno == ENXIO ? path + ": not a regular file" : describe(path, errno);
        return File();
    }
    // Owned from here on, so each early return below closes the descriptor. The error text is
    // built before that close, which could change errno.
    File file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = describe(path, errno);
        return File();
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return File();
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Appending and replacing skip the cap: an oversized log must still open so that its caller
    // can cut it, and a file about to be emptied may have any length.
    if (checkCap && size > sizeCap(kind)) {
        error = path + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(sizeCap(kind)) +
                " a " + kindName(kind) + " file may hold";
        return File();
    }
    // Reads of a regular file never block anyway; clearing the flag keeps writes whole on every file system.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    file.setSize(size);
    return file;
}

}  // namespace

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Cache: return "cache";
        case Kind::PlayerId: return "player id";
        case Kind::Log: return "log";
        case Kind::Analytics: return "analytics";
        case Kind::Scene: return "scene";
        case Kind::Pack: return "pack";
        case Kind::Script: return "script";
        case Kind::Settings: return "settings";
        case Kind::Bindings: return "bindings";
        case Kind::NavCache: return "navigation cache";
    }
    // Reached only by a value outside the enumeration. A new Kind needs a case both here and in
    // sizeCap, or it is called "game" and held to 1 MB.
    return "game";
}

std::uint64_t sizeCap(Kind kind) {
    constexpr std::uint64_t MB = 1u << 20;
    switch (kind) {
        case Kind::Cache: return 1 * MB;
        case Kind::PlayerId: return 256;
        case Kind::Log: return 64 * MB;
        case Kind::Analytics: return 64 * MB;
        case Kind::Scene: return 64 * MB;
        case Kind::Pack: return 1024 * MB;
        case Kind::Script: return 4 * MB;
        case Kind::Settings: return 4 * MB;
        case Kind::Bindings: return 256 * 1024;
        case Kind::NavCache: return 256 * MB;
    }
    return 1 * MB;
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

File& File::operator=(File&& o) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        size_ = o.size_;
        o.fd_ = -1;
    }
    return *this;
}

// pread leaves the descriptor's own position alone, so calls at different offsets do not disturb
// each other. It may deliver less than asked, hence the loop; reaching the end early gives false,
// with `out` perhaps partly filled.
bool File::readAt(std::uint64_t offset, void* out, std::size_t n) const {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// A write may take only part of the data, so the rest is offered again. After a failure the part
// already written stays in the file.
bool File::append(std::string_view data) const {
    while (!data.empty()) {
        const ssize_t put = ::write(fd_, data.data(), data.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

File openRead(const std::string& path, Kind kind, std::string& error) {
    return openChecked(path, O_RDONLY, kind, true, error);
}

File openAppend(const std::string& path, Kind kind, std::string& error) {
    return openChecked(path, O_WRONLY | O_APPEND | O_CREAT, kind, false, error);
}

File openReplace(const std::string& path, Kind kind, std::string& error) {
    // Checked before it is emptied: O_TRUNC on a device or a FIFO is not ours to do.
    File file = openChecked(path, O_WRONLY | O_CREAT, kind, false, error);
    if (file && ::ftruncate(file.fd(), 0) != 0) {
        error = describe(path, errno);
        return File();
    }
    // openChecked recorded the length from before the truncation.
    file.setSize(0);
    return file;
}

std::optional<std::string> readAll(const std::string& path, Kind kind, std::string& error) {
    File file = openRead(path, kind, error);
    if (!file) return std::nullopt;
    std::string text;
    text.resize(static_cast<std::size_t>(file.size()));
    std::size_t have = 0;
    // Read to the end rather than to the size seen at open: the file may have changed since, but never past the cap.
    for (;;) {
        // The buffer is full, which does not yet prove the end of the file. A 10-byte settings
        // file fills its 10 bytes, grows the buffer to 4096, then reads 0 and is cut back to 10.
        // An empty player id file starts at 0 and grows to 256, its cap, not 4096.
        if (have == text.size()) {
            if (text.size() >= sizeCap(kind)) {
                // At the cap the buffer may not grow, so one spare byte tells a file of exactly
                // that size from a longer one.
                char probe;
                const ssize_t more = ::read(file.fd(), &probe, 1);
                if (more > 0) {
                    error = path + " grew past the " + std::to_string(sizeCap(kind)) + " bytes a " + kindName(kind) +
                            " file may hold";
                    return std::nullopt;
                }
                break;
            }
            text.resize(std::min<std::size_t>(sizeCap(kind), std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.fd(), text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = describe(path, errno);
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return text;
}

bool writeAtomically(const std::string& path, std::string_view text, Kind kind, std::string& error) {
    std::error_code ec;
    const std::filesystem::path p(path);
    // A failure here is not reported by itself; the open below then fails and gives the reason.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Kept in the same folder because a rename cannot cross file systems. The process id keeps two
    // running copies from writing into one temporary file.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    {
        File out = openReplace(tmp, kind, error);
        if (!out) return false;
        if (!out.append(text)) {
            error = describe(tmp, errno);
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is built first because the remove below overwrites `ec`.
        error = "cannot replace " + path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

int removeStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string prefix = p.filename().string() + ".tmp";
    std::error_code ec;
    int removed = 0;
    // A folder that cannot be opened sets `ec`, so the loop is skipped and the result is 0.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        bool stale = rest.empty();
        // For "a.json" the prefix is "a.json.tmp": "a.json.tmp-4711" leaves "-4711" and passes,
        // while "a.json.tmp-x" is left alone. The length limit allows at most ten digits.
        if (rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos &&
            rest.size() < 12) {
            const long pid = std::stol(rest.substr(1));
            // Another running copy of the game may be writing its own right now.
            stale = pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (!stale) continue;
        // Separate from `ec`, which the loop tests: one file that cannot be removed must not end
        // the scan.
        std::error_code rm;
        // Only files: a folder of that name is not something we made.
        if (it->is_regular_file(rm) && fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

}  // namespace eng::files
