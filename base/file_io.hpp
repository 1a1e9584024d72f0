#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Replaces `path` with `content` atomically: the bytes go to a file beside it, which is flushed
// to disk and then renamed over the old one, so a crash or a full disk keeps the old file whole.
// Fails with Msg_File_Not_Writable (path and reason) and leaves no temporary file behind.
Status Write_File_Atomic(const std::filesystem::path& path, std::string_view content);

struct File_Content {
    std::filesystem::path path;
    std::string content;
};

// Replaces several files as one step: every new file is written beside its old one first, and
// only when all of them are on disk are they renamed into place; should a rename fail, the files
// already replaced get their old content back. On failure the old files stand as they were.
Status Write_Files_Atomic(const std::vector<File_Content>& files);

// The whole content of a file. Fails with Msg_File_Not_Readable (path and reason).
Result<std::string> Read_File(const std::filesystem::path& path);

// True when nothing exists at `path`: readers of a configuration's files then take their
// defaults. False also when the path cannot be examined or names a folder, so that reading it
// reports why instead of silently giving defaults.
bool Path_Missing(const std::filesystem::path& path);

// True when `path` names an existing regular file (or a link to one).
bool File_Exists(const std::filesystem::path& path);

// True when `path` names an existing folder.
bool Folder_Exists(const std::filesystem::path& path);

} // namespace vellicor
