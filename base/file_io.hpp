#pragma once

#include "base/failure.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

namespace platform {
class Lock_File;
}

// The largest configuration, settings or language file a reader takes.
inline constexpr std::uintmax_t Max_Input_File_Size = 64u * 1024u * 1024u;

// The whole content of a regular file (or of the file a link names) of at most
// Max_Input_File_Size bytes; a FIFO or a device is refused without waiting on it. Fails with
// Msg_File_Not_Readable (path and reason: missing, a folder, a FIFO, a device, too large).
Result<std::string> Read_File(const std::filesystem::path& path);

// True when nothing exists at `path` (a link to nothing included): readers of a
// configuration's files then take their defaults. Anything else that is there goes to
// Read_File, which takes it or says why not.
bool Path_Missing(const std::filesystem::path& path);

// True when `path` names an existing regular file (or a link to one).
bool File_Exists(const std::filesystem::path& path);

// True when `path` names an existing folder.
bool Folder_Exists(const std::filesystem::path& path);

// The full path of `path`, resolved once by the system (Windows: also a share "\\server\share"
// and the "\\?\" forms, whose meaning a plain join would lose), "." and ".." resolved, no
// trailing separator. Read, write and name a folder the user gave by this path.
std::filesystem::path Full_Path(const std::filesystem::path& path);

// True when `a` and `b` name one entry of the file system, decided by the file system and not by
// their spelling: both made full first; two existing entries by their identity (links, letter
// case, Windows' short names, trailing dots and other drive letters of one volume all reach the
// same file); where either does not exist, when their folders are one entry by the same rule and
// their names are equal as a folder resolves them, letters a to z folded (Windows: trailing dots
// and blanks dropped as well).
bool Names_One_Entry(const std::filesystem::path& a, const std::filesystem::path& b);

// The name of the entry in the folder of `path` that differs from the missing `path`'s name only
// in the letter case of a to z, as a file system that tells letter case apart can hold; nothing
// when `path` exists (a file system that folds letter case finds it), when no such entry is
// there or when the folder cannot be listed.
std::optional<std::string> Name_In_Other_Letter_Case(const std::filesystem::path& path);

// Replaces the file at `path` with `content` atomically: the bytes go to a new file with a short
// name beside it, which is flushed to disk, renamed over the old one, and the folder flushed, so
// a crash or a full disk keeps the old file whole. A link is followed and its target replaced
// beside itself; the new file keeps the old one's permission bits. Leftovers of dead writers in
// the folder are removed first. Fails with Msg_File_Not_Writable (path and reason) when `path`
// is a folder, a FIFO, a device, a link loop or cannot be written; the old file then stands.
// Keep skips the removal of leftovers, for a writer that replaces one file again and again in a
// folder it has already swept (an update over a fleet writes its script once per device).
enum class Leftovers { Remove, Keep };
Status Write_File_Atomic(const std::filesystem::path& path, std::string_view content,
                         Leftovers leftovers = Leftovers::Remove);

// Writes `content` as a program's output to what `path` names: into a pipe, a FIFO or a
// character device (standard output as /dev/stdout, /dev/null) as a stream, since nothing there
// can be replaced; to anything else as Write_File_Atomic. Fails with Msg_File_Not_Writable (path
// and reason), also for a FIFO that no program reads (refused, never waited on).
Status Write_Output_File(const std::filesystem::path& path, std::string_view content);

// The file a save to `path` replaces: the end of its chain of links, or `path` itself when it
// is no link (a link to nothing gives the path it names). Reads only the links themselves.
std::filesystem::path Write_Target(const std::filesystem::path& path);

// An exclusive advisory lock on a lock file, held while this object lives, and longer by a
// program that Start_Program handed it to, until that program ends. The system releases it when
// its holders end in any way (a kill included), so a lock never outlives them and what a writer
// left behind can be judged by it, whatever process ids say.
class File_Lock {
public:
    enum class Outcome {
        Taken,       // held until this object goes
        Busy,        // another holder kept it for the whole wait
        Not_Opened,  // the lock file cannot be created or opened (see the reason)
        Blocked,     // what stands at its path is no lock file: a link, a folder (see the reason)
        Unsupported, // the file system has no locks: nothing is held
    };

    File_Lock();
    ~File_Lock();
    File_Lock(const File_Lock&) = delete;
    File_Lock& operator=(const File_Lock&) = delete;

    // Takes the lock on the file at `path` (created when missing; it stays), trying again while
    // another holder has it, for at most `wait`. `reason` says why for Not_Opened and Blocked.
    Outcome Take(const std::filesystem::path& path, std::chrono::milliseconds wait,
                 std::string& reason);

    // The lock file's descriptor (POSIX) or handle (Windows) while the lock is held, -1
    // otherwise: what Start_Program passes on to the program it starts.
    std::intptr_t Handle() const;

private:
    std::unique_ptr<platform::Lock_File> file_;
};

// The failure of a lock that File_Lock::Take found Blocked: Msg_Lock_File_Blocked, the path and
// the reason. Such a lock is never taken for free: whoever holds the real one would be ignored.
Failure Lock_File_Blocked(const std::filesystem::path& path, const std::string& reason);

// The lock file that every replacement of a file set in `folder` holds: one beside the folder,
// in the folder that holds it. Touches no file.
std::filesystem::path File_Set_Lock_Path(const std::filesystem::path& folder);

// How long a set replacement waits for another one in the same folder before it gives up.
inline constexpr std::chrono::milliseconds File_Set_Lock_Wait{20000};

// Creates the folder `folder`, one level (its parent must exist). Inside a folder that its group
// shares on POSIX (set-group-ID and writable by the group, as the package makes the workspace),
// the new folder gives the group the rights of its owner whatever the umask, as every file the
// writers below make there does: what one member of the group made, another may replace. Fails
// with Msg_Folder_Not_Created (path and reason) when it cannot be made or something is there.
Status Create_Folder(const std::filesystem::path& folder);

struct Named_Content {
    std::string name; // a plain file name (UTF-8) inside the set's folder
    std::string content;
};

// Replaces the files `files` inside `folder` as one set: a reader that completes the set first
// (Complete_File_Set) sees either all old files or all new ones, whenever a save is cut off. The
// set is written into a fresh sibling folder and exchanged with `folder` in one step where the
// platform can; elsewhere (or when `folder` holds other entries) a journal in `folder` makes the
// renames complete. `folder` may be a link to a folder; it is created when missing. Concurrent
// replacements in one folder (other processes, other threads) take turns by the lock of
// File_Set_Lock_Path, each waiting at most `lock_wait`; the holder of the lock removes what
// writers that died left behind. `under_lock`, when given, is asked once the lock is held and
// before anything changes; its failure ends the replacement (a reader elsewhere that must not
// see the set change says so there). Fails with Msg_File_Set_Busy (the wait ended),
// Msg_Conf_Folder_Not_Writable (no lock file or new set can be made beside `folder`),
// Msg_Lock_File_Blocked (a link or a folder stands at the lock's path),
// Msg_Folder_Not_Created (a link to nothing, a link loop, the folder cannot be made) or
// Msg_File_Not_Writable; the old set then stands.
Status Replace_File_Set(const std::filesystem::path& folder,
                        const std::vector<Named_Content>& files,
                        std::chrono::milliseconds lock_wait = File_Set_Lock_Wait,
                        const std::function<Status()>& under_lock = {});

// Completes a set replacement in `folder` (or the folder a link names) that was cut off after
// its journal was written; one cut off before stands rolled back, and the next Replace_File_Set
// discards its unfinished new set. Call before reading the set. Waits for a replacement under
// way as Replace_File_Set does, so that the set is whole when this returns. Fails with
// Msg_File_Set_Busy, Msg_Lock_File_Blocked or, when the set cannot be completed,
// Msg_File_Not_Writable.
Status Complete_File_Set(const std::filesystem::path& folder,
                         std::chrono::milliseconds lock_wait = File_Set_Lock_Wait);

// Names of the subfolders of `folder` that a listing shows, in the order the system gives: not
// hidden (a leading "." outside Windows, the hidden or system attribute on Windows), never "."
// or "..". Empty when the folder cannot be listed.
std::vector<std::string> List_Visible_Folders(const std::filesystem::path& folder);

// True when a folder of that name would be hidden by List_Visible_Folders on every platform
// where the name alone decides it.
bool Name_Hides_Folder(std::string_view name);

// Makes a write past the process's file-size limit (ulimit -f) fail with its error, reported
// like any other failed write, instead of ending the program without a word. Call once at the
// start of a program.
void Fail_Writes_Past_Size_Limit();

} // namespace vellicor
