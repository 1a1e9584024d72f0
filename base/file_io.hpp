#pragma once

#include "base/failure.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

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

// Replaces the file at `path` with `content` atomically: the bytes go to a new file with a short
// name beside it, which is flushed to disk, renamed over the old one, and the folder flushed, so
// a crash or a full disk keeps the old file whole. A link is followed and its target replaced
// beside itself; the new file keeps the old one's permission bits. Leftovers of dead writers in
// the folder are removed first. Fails with Msg_File_Not_Writable (path and reason) when `path`
// is a folder, a FIFO, a device, a link loop or cannot be written; the old file then stands.
Status Write_File_Atomic(const std::filesystem::path& path, std::string_view content);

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
// renames complete. `folder` may be a link to a folder; it is created when missing. Leftovers of
// dead writers are removed first. Fails with Msg_Folder_Not_Created (a link to nothing, a link
// loop, the folder cannot be made) or Msg_File_Not_Writable; the old set then stands.
Status Replace_File_Set(const std::filesystem::path& folder,
                        const std::vector<Named_Content>& files);

// Completes a set replacement in `folder` (or the folder a link names) that was cut off after
// its journal was written; one cut off before stands rolled back, and the next Replace_File_Set
// discards its unfinished new set. Call before reading the set. Fails with
// Msg_File_Not_Writable when the set cannot be completed.
Status Complete_File_Set(const std::filesystem::path& folder);

// Names of the subfolders of `folder` that a listing shows, in the order the system gives: not
// hidden (a leading "." outside Windows, the hidden or system attribute on Windows), never "."
// or "..". Empty when the folder cannot be listed.
std::vector<std::string> List_Visible_Folders(const std::filesystem::path& folder);

// True when a folder of that name would be hidden by List_Visible_Folders on every platform
// where the name alone decides it.
bool Name_Hides_Folder(std::string_view name);

} // namespace vellicor
