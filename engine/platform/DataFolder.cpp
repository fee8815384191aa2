/*
 * Works out where the game's data and cache folders lie, and reads, replaces, appends, renames and
 * removes files directly inside the data folder. Methods that take a name pass it through PathOf,
 * which throws on a name IsValidFileName refuses, so the check comes before the file is touched.
 * Both writers call EnsureCreated, send their bytes through WriteAll and flush them before
 * returning; the replacing one then renames its temporary over the target and calls SyncFolder.
 * Failed opens, writes and renames of files become PlatformError through Fail, while a missing
 * file is an ordinary result for reads, renames and removals.
 */
#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/platform/PlatformError.h"

namespace Engine {

namespace {

std::string ErrnoText(int error) { return std::system_category().message(error); }

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw PlatformError(what + " '" + path.string() + "': " + ErrnoText(error));
}

// Closes on every path out of a function.
class FileDescriptor {
public:
    // Takes ownership of fd. The negative result of a failed open is accepted too, so callers
    // construct first and test Get() afterwards; the destructor then has nothing to close.
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same number twice, and by the second time that number may belong to a
    // file opened elsewhere.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd; }
    // Closes now and reports the error of close itself (a late write-back failure).
    int Close() {
        const int result = ::close(fd);
        // Marks the descriptor as gone, whatever close returned, so that the destructor does not
        // close it again.
        fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd;
};

// Writes everything, retrying short writes and interrupted calls. Returns 0 or errno.
int WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    // With 10 bytes to write and a first write that takes 4, p moves on by 4 and left drops to 6
    // for the next round. Empty input makes no system call and counts as success.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

// Reports no failure to the caller: it runs after a rename that has already succeeded, so the new
// name is in place whether or not the flush works.
void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable. A folder that cannot be opened for this (some file
    // systems) keeps the rename in the page cache only, which still survives a killed process.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Fallback for when HOME is unset or empty. The strings of the entry live in the local buffer, so
// the folder is returned as a std::string copy. A user without an entry gives a zero return code
// but a null result, hence both tests; the answer is then empty.
std::string HomeFromPasswordDatabase() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

}  // namespace

std::filesystem::path DataFolder::Resolve(const std::filesystem::path& commandLineDir) {
    return Resolve(commandLineDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// The first source that qualifies wins. With no command line folder and xdgDataHome "/data" the
// answer is "/data/thicket"; with "data" the relative value is skipped and the home folder
// decides. The command line folder is taken as it stands, relative or not, and without "thicket"
// added.
std::filesystem::path DataFolder::Resolve(const std::filesystem::path& commandLineDir, const char* xdgDataHome,
                                          const char* home) {
    if (!commandLineDir.empty()) return commandLineDir;
    // The XDG rules say a relative path in these variables is invalid and must be ignored.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "thicket";
    std::string homeDir = home && *home ? std::string(home) : HomeFromPasswordDatabase();
    if (homeDir.empty()) throw PlatformError("no data folder: neither --data-dir, $XDG_DATA_HOME nor a home folder is set");
    return std::filesystem::path(homeDir) / ".local" / "share" / "thicket";
}

std::filesystem::path DataFolder::ResolveCache() { return ResolveCache(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")); }

// Follows the order of Resolve but returns an empty path where that one throws, since the game can
// run without a cache. A relative home folder also counts as none here.
std::filesystem::path DataFolder::ResolveCache(const char* xdgCacheHome, const char* home) {
    if (xdgCacheHome && *xdgCacheHome && std::filesystem::path(xdgCacheHome).is_absolute())
        return std::filesystem::path(xdgCacheHome) / "thicket";
    std::string homeDir = home && *home ? std::string(home) : HomeFromPasswordDatabase();
    if (homeDir.empty() || !std::filesystem::path(homeDir).is_absolute()) return {};
    return std::filesystem::path(homeDir) / ".cache" / "thicket";
}

DataFolder::DataFolder(std::filesystem::path root) : root(std::move(root)) {}

// A folder that already exists is left as it is, permissions included; only one created here is
// narrowed to its owner. If creation reports no error but the path is still not a folder, the
// message says so instead of quoting an empty error.
void DataFolder::EnsureCreated() const {
    std::error_code ec;
    if (std::filesystem::is_directory(root, ec)) return;
    std::filesystem::create_directories(root, ec);
    if (ec || !std::filesystem::is_directory(root)) {
        throw PlatformError("cannot create the data folder '" + root.string() + "': " +
                            (ec ? ec.message() : std::string("not a folder")));
    }
    // The player's own files: not for other users of the machine.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
}

// The length limit counts bytes, not characters. Refusing a leading dot covers "." and ".." and
// also keeps the names of temporaries out of reach of callers; dots further in are fine, as in
// "a..b".
bool DataFolder::IsValidFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (const char c : name) {
        // Where char is signed, bytes of 0x80 and above are negative and would pass for control
        // characters below 0x20; the cast keeps UTF-8 names valid.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::filesystem::path DataFolder::PathOf(std::string_view name) const {
    if (!IsValidFileName(name)) throw std::invalid_argument("not a plain file name for the data folder: '" + std::string(name) + "'");
    return root / std::string(name);
}

bool DataFolder::Exists(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> DataFolder::ReadFile(std::string_view name, std::size_t maxBytes) const {
    const auto path = PathOf(name);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail("cannot open", path, errno);
    }
    // Examines the open descriptor rather than the path, so the checks and the reads concern the
    // same file even if the name is replaced in between.
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) Fail("cannot read", path, errno);
    if (!S_ISREG(info.st_mode)) throw PlatformError("not a regular file: '" + path.string() + "'");
    // Refuses a large file before memory is reserved for it. A file of exactly maxBytes is still
    // accepted.
    if (static_cast<std::size_t>(info.st_size) > maxBytes)
        throw PlatformError("file too large (" + std::to_string(info.st_size) + " bytes): '" + path.string() + "'");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", path, errno);
        }
        if (n == 0) break;
        // The size from fstat is only a snapshot: a file that grows while it is read must not get
        // past the limit either.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            throw PlatformError("file too large: '" + path.string() + "'");
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void DataFolder::WriteFileAtomically(std::string_view name, std::string_view bytes) const {
    const auto target = PathOf(name);
    EnsureCreated();
    // A name of our own beside the target: same file system, so the rename is atomic; the pid
    // and a counter keep two writers of one process (or a stale leftover) apart.
    static std::atomic<unsigned> counter{0};
    // For "a.xml", process 4211 and a counter at 0 this builds ".a.xml.tmp-4211-0".
    // RemoveStaleTemporaries recognises the leading dot and ".tmp-", so the two must change
    // together.
    std::string aside;
    aside.reserve(name.size() + 32);
    aside += '.';
    aside += name;
    aside += ".tmp-";
    aside += std::to_string(::getpid());
    aside += '-';
    aside += std::to_string(counter.fetch_add(1));
    const auto temporary = root / aside;
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.Get() < 0) Fail("cannot create", temporary, errno);
    int error = WriteAll(fd.Get(), bytes);
    // The data must be on disk before the rename. Otherwise a power loss could keep the new name
    // but lose the contents behind it.
    if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
    // Close runs even after an earlier failure, but its error counts only if there was none
    // before, so the message names the first cause.
    if (const int closeError = fd.Close(); error == 0) error = closeError;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("cannot write", target, error);
    }
    SyncFolder(root);
}

// O_APPEND places each write at the current end of the file. There is no temporary here, so a
// failure midway can leave part of the bytes in the file.
void DataFolder::AppendToFile(std::string_view name, std::string_view bytes) const {
    const auto path = PathOf(name);
    EnsureCreated();
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd.Get() < 0) Fail("cannot open", path, errno);
    int error = WriteAll(fd.Get(), bytes);
    // fdatasync also flushes the new file size, which is needed to read the bytes back, but may
    // skip details such as the timestamps.
    if (error == 0 && ::fdatasync(fd.Get()) != 0) error = errno;
    if (const int closeError = fd.Close(); error == 0) error = closeError;
    if (error != 0) Fail("cannot append to", path, error);
}

std::size_t DataFolder::FileSize(std::string_view name) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(PathOf(name), ec);
    // Any error gives 0, so the result does not tell an empty file from one that is missing or
    // cannot be examined.
    return ec ? 0 : static_cast<std::size_t>(size);
}

bool DataFolder::RenameFile(std::string_view from, std::string_view to) const {
    const auto source = PathOf(from);
    const auto target = PathOf(to);
    if (::rename(source.c_str(), target.c_str()) != 0) {
        if (errno == ENOENT) return false;
        Fail("cannot rename", source, errno);
    }
    SyncFolder(root);
    return true;
}

bool DataFolder::RemoveFile(std::string_view name) const {
    const auto path = PathOf(name);
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return false;
        Fail("cannot remove", path, errno);
    }
    return true;
}

// The process id in a name is not compared with running processes, so a temporary that is still
// being written would match as well. That is why this must run before any writer starts.
std::size_t DataFolder::RemoveStaleTemporaries() const {
    std::size_t removed = 0;
    std::error_code ec;
    // If the folder cannot be opened, for example before the first write has created it, the
    // iterator starts at its end and the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        // ".<name>.tmp-<pid>-<n>", as WriteFileAtomically makes them; no valid name starts
        // with a dot, so nothing else can match.
        if (name.size() < 6 || name.front() != '.' || name.find(".tmp-") == std::string::npos) continue;
        if (!entry.is_regular_file(ec)) continue;
        if (std::filesystem::remove(entry.path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace Engine
