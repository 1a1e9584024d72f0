#pragma once

#include "base/failure.hpp"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace vellicor {

// A configuration as a revision of a git repository holds it ("REV:PATH", as git names a
// revision's folder), so that a pipeline compares a change without checking it out. Its three
// files are read with "git show" and put into a temporary folder of their own, which goes with
// this object; nothing else of the revision is written anywhere.

// How long one "git show" may take before it is stopped.
inline constexpr std::chrono::milliseconds Git_Show_Limit{60000};

class Revision_Folder {
public:
    Revision_Folder(Revision_Folder&& other) noexcept;
    Revision_Folder& operator=(Revision_Folder&& other) noexcept;
    Revision_Folder(const Revision_Folder&) = delete;
    Revision_Folder& operator=(const Revision_Folder&) = delete;
    ~Revision_Folder(); // removes the temporary folder

    // The temporary folder with the files the revision holds (a file it lacks is missing here).
    const std::filesystem::path& Folder() const { return folder_; }

private:
    explicit Revision_Folder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    friend Result<Revision_Folder> Read_Revision_Folder(std::string_view,
                                                        const std::filesystem::path&);

    std::filesystem::path folder_;
};

// True when a command-line argument means "REV:PATH" rather than a folder: it holds a ":"
// that is not a drive letter's ("C:\..."), and nothing of that name exists. Touches no file but
// to test that.
bool Names_Revision_Folder(std::string_view argument);

// The configuration files of the folder `revision_path` ("REV:PATH"; "REV:" for the top) of
// the git repository that `repository` lies in (the current folder when empty), each read with
// "git show", at most Max_Input_File_Size bytes and Git_Show_Limit each. Fails with
// Msg_Revision_Option_Like (+ the argument) for a REV that starts with "-" (git would take it
// for an option), with Msg_Revision_Not_Shown (+ "REV:PATH: " + git's first error line) when git
// cannot show the folder (no such revision, no such folder, a file rather than a folder, no
// repository), with Run_And_Capture's failures (git missing, too much output, too slow), or
// with Msg_Folder_Not_Created / Msg_File_Not_Writable for the temporary folder.
Result<Revision_Folder> Read_Revision_Folder(std::string_view revision_path,
                                             const std::filesystem::path& repository);

} // namespace vellicor
