#include "base/platform_files.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace vellicor::platform {
namespace {

std::string Errno_Text() {
    return std::strerror(errno);
}

Failure Errno_Failure() {
    return Failure::Literal(Errno_Text());
}

std::filesystem::file_type Type_Of(mode_t mode) {
    using std::filesystem::file_type;
    return S_ISDIR(mode)    ? file_type::directory
           : S_ISFIFO(mode) ? file_type::fifo
           : S_ISCHR(mode)  ? file_type::character
           : S_ISBLK(mode)  ? file_type::block
           : S_ISSOCK(mode) ? file_type::socket
                            : file_type::unknown;
}

// The mode that a new entry with `mode` gets in the folder `parent`: in a folder its group shares
// (set-group-ID and writable by the group), the group's bits become the owner's.
mode_t Shared_Mode(const std::filesystem::path& parent, mode_t mode) {
    struct stat folder {};
    const std::filesystem::path name = parent.empty() ? std::filesystem::path(".") : parent;
    if (::stat(name.c_str(), &folder) != 0 || (folder.st_mode & S_ISGID) == 0 ||
        (folder.st_mode & S_IWGRP) == 0) {
        return mode;
    }
    return (mode & ~static_cast<mode_t>(S_IRWXG)) | ((mode & S_IRWXU) >> 3);
}

// Closes `fd` keeping errno of the call that failed before.
void Close_Quietly(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Why what stands at `path` can serve no lock: a link (also one to nothing), a folder, a FIFO, a
// device. Empty for a regular file or nothing.
std::string Not_A_Lock_File(const std::filesystem::path& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0 || S_ISREG(entry.st_mode)) {
        return {};
    }
    return S_ISLNK(entry.st_mode) ? std::string(Link_Not_Lock_Reason)
                                  : Not_Regular_Reason(Type_Of(entry.st_mode));
}

// The lock file at `path` opened (created when missing): its descriptor, or -1 with `reason`
// and `blocked` set when what stands there is no lock file. Never waits: a FIFO is opened
// without blocking, then refused.
int Open_Lock_File(const std::filesystem::path& path, std::string& reason, bool& blocked) {
    constexpr int Flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | Flags, 0666);
    if (fd >= 0) {
        // Made here: in a folder its group shares, the other members take the lock as well.
        struct stat made {};
        if (::fstat(fd, &made) == 0) {
            const mode_t mode = made.st_mode & 07777;
            if (const mode_t shared = Shared_Mode(path.parent_path(), mode); shared != mode) {
                static_cast<void>(::fchmod(fd, shared)); // the read-only open below still serves
            }
        }
        return fd;
    }
    if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_RDWR | Flags);
    }
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const std::string denied = Errno_Text();
        // A lock needs no right to write: a lock file made earlier serves a read-only folder.
        fd = ::open(path.c_str(), O_RDONLY | Flags);
        if (fd < 0) {
            reason = denied;
        }
    } else if (fd < 0) {
        reason = Errno_Text();
    }
    struct stat opened {};
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode)) {
        ::close(fd);
        fd = -1;
        reason = Not_Regular_Reason(Type_Of(opened.st_mode));
        blocked = true;
    } else if (std::string why = fd < 0 ? Not_A_Lock_File(path) : std::string{}; !why.empty()) {
        reason = why;
        blocked = true;
    }
    return fd;
}

} // namespace

std::filesystem::path Full_Path(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    full = (ec ? path : full).lexically_normal();
    return full.has_filename() || !full.has_parent_path() ? full : full.parent_path();
}

std::filesystem::file_type Type_At(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISREG(info.st_mode) ? std::filesystem::file_type::regular : Type_Of(info.st_mode);
    }
    return errno == ENOENT || errno == ENOTDIR ? std::filesystem::file_type::not_found
                                               : std::filesystem::file_type::unknown;
}

std::optional<File_Identity> Identity_Of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return File_Identity{static_cast<std::uint64_t>(info.st_dev), 0,
                         static_cast<std::uint64_t>(info.st_ino)};
}

std::string Resolved_Name(std::string_view name) {
    return std::string(name);
}

bool Marked_Read_Only(const std::filesystem::path& path) {
    (void)path;
    return false;
}

Result<std::vector<Folder_Entry>> List_Folder(const std::filesystem::path& folder) {
    std::vector<Folder_Entry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::file_type type = it->symlink_status(ec).type();
        if (!ec) {
            entries.push_back({it->path().filename(), type});
        }
    }
    if (ec) {
        return Failure::Literal(ec.message());
    }
    return entries;
}

Status Remove_Entry(const std::filesystem::path& path) {
    if (std::remove(path.c_str()) != 0) {
        return Errno_Failure();
    }
    return {};
}

Result<std::string> Read_Regular_File(const std::filesystem::path& path, std::uintmax_t limit) {
    std::string content;
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Errno_Failure();
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const Failure reason = Errno_Failure();
        ::close(fd);
        return reason;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failure::Literal(Not_Regular_Reason(Type_Of(info.st_mode)));
    }
    const Failure too_large = Failure::Literal("the file is larger than " +
                                               std::to_string(limit / (1024 * 1024)) + " MiB");
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        ::close(fd);
        return too_large;
    }
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const Failure reason = Errno_Failure();
            ::close(fd);
            return reason;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        // The file may grow while it is read.
        if (content.size() > limit) {
            ::close(fd);
            return too_large;
        }
    }
    ::close(fd);
    return content;
}

namespace {

// Writes all of `content` to `fd`; false with errno set when a write fails.
bool Write_All(int fd, std::string_view content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Status Write_New_File(const std::filesystem::path& path, std::string_view content,
                      const std::filesystem::path& like) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Errno_Failure();
    }
    const auto fail = [&] {
        const Failure reason = Errno_Failure();
        Close_Quietly(fd);
        ::unlink(path.c_str());
        return reason;
    };
    if (!Write_All(fd, content)) {
        return fail();
    }
    struct stat old {};
    if (!like.empty() && ::stat(like.c_str(), &old) == 0) {
        // Only root may give a file away; for anyone else the file stays theirs.
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            return fail();
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            return fail();
        }
    } else if (struct stat made{}; ::fstat(fd, &made) == 0) {
        const mode_t mode = made.st_mode & 07777;
        const mode_t shared = Shared_Mode(path.parent_path(), mode);
        if (shared != mode && ::fchmod(fd, shared) != 0) {
            return fail();
        }
    } else {
        return fail();
    }
    if (::fsync(fd) != 0) {
        return fail();
    }
    if (::close(fd) != 0) {
        const Failure reason = Errno_Failure();
        ::unlink(path.c_str());
        return reason;
    }
    return {};
}

Status Write_Stream_File(const std::filesystem::path& path, std::string_view content) {
    // O_NONBLOCK: opening a FIFO without a reader fails at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno == ENXIO ? Failure::Literal("it is a FIFO (named pipe) that no program reads")
                              : Errno_Failure();
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
        const Failure reason = Failure::Literal(Not_Regular_Reason(Type_Of(info.st_mode)));
        Close_Quietly(fd);
        return reason;
    }
    // The writes wait for a slow reader, as any program's output does.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const Failure reason = Errno_Failure();
        Close_Quietly(fd);
        return reason;
    }
    if (!Write_All(fd, content)) {
        const Failure reason = Errno_Failure();
        Close_Quietly(fd);
        return reason;
    }
    if (::close(fd) != 0) {
        return Errno_Failure();
    }
    return {};
}

Status Create_Folder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) {
        return Errno_Failure();
    }
    struct stat made {};
    if (::stat(path.c_str(), &made) != 0) {
        return Errno_Failure();
    }
    const mode_t mode = made.st_mode & 07777;
    const mode_t shared = Shared_Mode(path.parent_path(), mode);
    if (shared != mode && ::chmod(path.c_str(), shared) != 0) {
        const Failure reason = Errno_Failure();
        ::rmdir(path.c_str());
        return reason;
    }
    return {};
}

Status Rename_Over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return Errno_Failure();
    }
    return {};
}

Status Flush_Folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Errno_Failure();
    }
    // Some file systems cannot flush a folder; their renames are as durable as they get.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        const Failure reason = Errno_Failure();
        ::close(fd);
        return reason;
    }
    ::close(fd);
    return {};
}

Result<Exchange> Exchange_Folders(const std::filesystem::path& a, const std::filesystem::path& b) {
    // The exchange needs no right on `b` itself; a folder its owner made read-only stays so.
    if (::access(b.c_str(), W_OK) != 0) {
        return Errno_Failure();
    }
#if defined(__linux__) && defined(SYS_renameat2)
    constexpr unsigned Rename_Exchange = 1u << 1; // RENAME_EXCHANGE of <linux/fs.h>
    // Through syscall: older C libraries have no wrapper.
    if (::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), Rename_Exchange) == 0) {
        return Exchange::Done;
    }
    if (errno == ENOSYS || errno == EINVAL || errno == ENOTSUP) {
        return Exchange::Unsupported;
    }
    return Errno_Failure();
#else
    (void)a;
    return Exchange::Unsupported;
#endif
}

std::uint64_t Process_Id() {
    return static_cast<std::uint64_t>(::getpid());
}

bool Process_Alive(std::uint64_t id) {
    const auto pid = static_cast<pid_t>(id);
    if (pid <= 0 || static_cast<std::uint64_t>(pid) != id) {
        return false;
    }
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

bool Entry_Hidden(const std::filesystem::path& entry) {
    const std::u8string name = entry.filename().u8string();
    return !name.empty() && name.front() == u8'.';
}

bool Name_Hides(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

Lock_File::~Lock_File() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
}

Lock_File::Try Lock_File::Try_Lock(const std::filesystem::path& path, std::string& reason) {
    if (handle_ < 0) {
        bool blocked = false;
        const int fd = Open_Lock_File(path, reason, blocked);
        if (fd < 0) {
            return blocked ? Try::Blocked : Try::Not_Opened;
        }
        handle_ = fd;
    }
    // flock, not fcntl: its lock belongs to this open (and to the copies a started program
    // inherits), so two opens in one process conflict.
    if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return Try::Taken;
    }
    return errno == EWOULDBLOCK || errno == EINTR ? Try::Busy : Try::Unsupported;
}

void Fail_Writes_Past_Size_Limit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vellicor::platform
