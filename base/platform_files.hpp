#pragma once

// The few file-system calls that differ between Windows and POSIX, for base/file_io only:
// platform_files_windows.cpp uses the Windows API with UTF-16 paths, platform_files_posix.cpp
// the POSIX calls. A failure carries the system's reason as one literal piece, which base/file_io
// puts after the path in its message.

#include "base/failure.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor::platform {

// Why an entry of this type is not a file to read or replace, in the words of every message.
inline std::string Not_Regular_Reason(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory:
        return "it is a folder, not a file";
    case std::filesystem::file_type::fifo:
        return "it is a FIFO (named pipe), not a regular file";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "it is a device, not a regular file";
    case std::filesystem::file_type::socket:
        return "it is a socket, not a regular file";
    default:
        return "it is not a regular file";
    }
}

// The full path of `path` as the system resolves it (Windows: GetFullPathNameW, so that a share
// "\\server\share" keeps its server; POSIX: the path made absolute), "." and ".." resolved and
// no trailing separator. Windows takes a "\\?\" path verbatim: it becomes the plain path it
// names, which every call takes, unless it is too long for one or a part of it ends in a dot or
// a blank (which the plain form would drop).
std::filesystem::path Full_Path(const std::filesystem::path& path);

// What is at `path` (links followed): not_found when nothing is, unknown when it cannot be told.
std::filesystem::file_type Type_At(const std::filesystem::path& path);

// Which file an existing entry is, whatever name reached it (links, letter case, short names,
// another drive letter of the same volume): POSIX the device and the inode, Windows the volume
// serial number and the file index of an open handle. Nothing when it cannot be opened.
struct File_Identity {
    std::uint64_t volume = 0;
    std::uint64_t index_high = 0;
    std::uint64_t index_low = 0;
    bool operator==(const File_Identity&) const = default;
};
std::optional<File_Identity> Identity_Of(const std::filesystem::path& path);

// A name as a folder of this platform resolves it, for comparing names of files that do not
// exist yet: Windows drops trailing dots and blanks; letters are compared by the caller.
std::string Resolved_Name(std::string_view name);

// True when the file at `path` carries the mark that its owner keeps it unchanged (the Windows
// read-only attribute; POSIX has none: its permission bits are carried over to the new file).
bool Marked_Read_Only(const std::filesystem::path& path);

// Why a link at a lock file's path serves no lock: through a link, what the lock guards would
// depend on where the link points.
inline constexpr std::string_view Link_Not_Lock_Reason =
    "it is a link, and a lock file is never used through a link";

// Reads the regular file at `path` into `content`, at most `limit` bytes. Opening never waits
// (a FIFO or a device is refused without blocking); anything but a regular file, or a file
// larger than `limit`, is refused with a reason that says what it is.
Result<std::string> Read_Regular_File(const std::filesystem::path& path, std::uintmax_t limit);

// An entry of a folder: its name and its own type (a link is a symlink, never what it names).
struct Folder_Entry {
    std::filesystem::path name;
    std::filesystem::file_type type;
};

// The entries of `folder`, "." and ".." left out, in the order the system gives. Windows lists
// through the system, so that folders only the "\\?\" form reaches are listed too.
Result<std::vector<Folder_Entry>> List_Folder(const std::filesystem::path& folder);

// Removes the file or the empty folder at `path` (a link itself, never what it names).
Status Remove_Entry(const std::filesystem::path& path);

// Creates `path`, which must not exist, writes `content` and flushes it to the disk. The file
// gets the permission bits (and, where allowed, the owner) of `like` when `like` is not empty.
// Otherwise, on POSIX, inside a folder that its group shares (set-group-ID and writable by the
// group, as the package makes the workspace) the group gets the rights of the owner, whatever the
// umask, so that what one member made another may replace. On failure nothing is left at `path`.
Status Write_New_File(const std::filesystem::path& path, std::string_view content,
                      const std::filesystem::path& like);

// Writes `content` into the existing stream `path` names (a pipe, a FIFO, a character device),
// as a stream: nothing is created or replaced. Opening never waits (a FIFO without a reader is
// refused); anything that is no stream when opened is refused with a reason that says what it is.
Status Write_Stream_File(const std::filesystem::path& path, std::string_view content);

// Creates the folder `path` (one level); fails when anything is there already. The new folder
// is shared as Write_New_File's files are.
Status Create_Folder(const std::filesystem::path& path);

// Renames `from` to `to` in one step, replacing a file at `to`; the new name is on the disk
// when this returns (Windows: write-through; POSIX: see Flush_Folder).
Status Rename_Over(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the folder's entries (a rename into it) durable. POSIX: fsync of the folder; Windows
// has no such call and relies on the write-through renames.
Status Flush_Folder(const std::filesystem::path& folder);

// Exchanges two folders of one file system in one step, where the platform can.
enum class Exchange { Done, Unsupported };
Result<Exchange> Exchange_Folders(const std::filesystem::path& a, const std::filesystem::path& b);

// The id of this process, and whether a process of that id runs (true when it cannot be told).
std::uint64_t Process_Id();
bool Process_Alive(std::uint64_t id);

// True when a folder listing hides the entry: a leading "." outside Windows, the hidden or
// system attribute on Windows.
bool Entry_Hidden(const std::filesystem::path& entry);

// True when the name alone makes an entry hidden (a leading "." outside Windows).
bool Name_Hides(std::string_view name);

// A lock file held exclusively (POSIX: flock, whose lock belongs to the open file description;
// Windows: the file opened without sharing, since a byte-range lock belongs to the process that
// took it and could not be handed on). The lock lasts while any descriptor or handle of this
// open is open, in this process or in a program it was handed to (Start_Program), and goes when
// the last of them is closed, by a close or by the end of its process in any way, a kill
// included: a lock never outlives its holders. Two opens conflict even in one process.
class Lock_File {
public:
    enum class Try { Taken, Busy, Not_Opened, Blocked, Unsupported };

    Lock_File() = default;
    ~Lock_File();
    Lock_File(const Lock_File&) = delete;
    Lock_File& operator=(const Lock_File&) = delete;

    // One try at the exclusive lock on the lock file at `path`, never waiting: Taken, Busy
    // (another open holds it), Not_Opened (it can be neither created nor opened; `reason` says
    // why), Blocked (what stands at `path` is no regular file: a link, also one to nothing, a
    // folder, a FIFO, a device; `reason` says which) or Unsupported (the file system gives no
    // such lock). The file is created when missing (never through a link); an existing file that
    // cannot be opened for writing is opened for reading, which serves a lock as well.
    Try Try_Lock(const std::filesystem::path& path, std::string& reason);

    // The descriptor or handle of the open while the lock is held, -1 otherwise.
    std::intptr_t Handle() const { return locked_ ? handle_ : -1; }

private:
    std::intptr_t handle_ = -1; // the descriptor or handle; -1 while closed
    bool locked_ = false;
};

// Makes a write past the process's file-size limit fail with its error instead of ending the
// process (POSIX: SIGXFSZ is ignored; Windows has no such signal).
void Fail_Writes_Past_Size_Limit();

} // namespace vellicor::platform
