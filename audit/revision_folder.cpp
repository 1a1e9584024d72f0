#include "audit/revision_folder.hpp"

#include "app/start_program.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "image/image_build.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vellicor {
namespace {

// git's first line on standard error, or its exit code when it wrote none.
std::string First_Error_Line(const Captured_Run& run) {
    const std::string line = Trim_Blanks_And_Controls(
        std::string_view(run.Errors).substr(0, run.Errors.find_first_of("\r\n")));
    return line.empty() ? "git ended with exit code " + Decimal_Text(run.Exit_Code) : line;
}

// What "git show" gives for `object`, run in `repository`: a file's bytes as they are stored
// (no conversion filter, no colour), or a folder's listing.
Result<std::string> Git_Show(const std::string& object, const std::filesystem::path& repository) {
    Result<Captured_Run> run =
        Run_And_Capture("git", {"show", "--no-color", "--no-textconv", object}, repository,
                        Max_Input_File_Size, Git_Show_Limit);
    if (!run) {
        return run.error();
    }
    if (run.value().Exit_Code != 0) {
        return Failure::Text(Msg_Revision_Not_Shown)
            .literal(object + ": " + First_Error_Line(run.value()));
    }
    return std::move(run.value().Output);
}

// The names in a folder's listing: one a line after the heading and a blank line.
std::vector<std::string> Listed_Names(const std::string& listing) {
    std::vector<std::string> names;
    const std::size_t heading_end = listing.find("\n\n");
    for (std::size_t at = heading_end == std::string::npos ? listing.size() : heading_end + 2;
         at < listing.size();) {
        const std::size_t end = std::min(listing.find('\n', at), listing.size());
        names.push_back(listing.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// A new folder in the system's temporary folder, named by 64 random bits.
Result<std::filesystem::path> New_Temporary_Folder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        return Failure::Text(Msg_Folder_Not_Created).literal("(temporary): " + error.message());
    }
    std::random_device random;
    const std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = "vellicor-revision-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += hex[(bits >> shift) & 0xFu];
    }
    const std::filesystem::path folder = base / name;
    if (Status created = Create_Folder(folder); !created) {
        return created.error();
    }
    return folder;
}

} // namespace

Revision_Folder::Revision_Folder(Revision_Folder&& other) noexcept
    : folder_(std::exchange(other.folder_, {})) {}

Revision_Folder& Revision_Folder::operator=(Revision_Folder&& other) noexcept {
    if (this != &other) {
        std::error_code ignored;
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_, ignored);
        }
        folder_ = std::exchange(other.folder_, {});
    }
    return *this;
}

Revision_Folder::~Revision_Folder() {
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool Names_Revision_Folder(std::string_view argument) {
    const bool drive = argument.size() >= 2 && argument[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(argument[0])) != 0;
    const std::size_t colon = argument.find(':', drive ? 2 : 0);
    return colon != std::string_view::npos && Path_Missing(Utf8_Path(argument));
}

Result<Revision_Folder> Read_Revision_Folder(std::string_view revision_path,
                                             const std::filesystem::path& repository) {
    std::string folder(revision_path);
    if (folder.starts_with("-")) {
        return Failure::Text(Msg_Revision_Option_Like).literal(folder);
    }
    // git names the top of a revision "REV:" and a folder "REV:PATH/": the slash makes it refuse
    // a file.
    const std::size_t path_start = folder.find(':') + 1;
    while (folder.size() > path_start && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.size() > path_start) {
        folder += '/';
    }
    Result<std::string> listing = Git_Show(folder, repository);
    if (!listing) {
        return listing.error();
    }
    const std::vector<std::string> names = Listed_Names(listing.value());
    Result<std::filesystem::path> temporary = New_Temporary_Folder();
    if (!temporary) {
        return temporary.error();
    }
    Revision_Folder revision(temporary.value()); // removed again if a file fails
    const Image_Sources files = Image_Sources_Of(revision.Folder());
    for (const std::filesystem::path* file :
         {&files.File_ParGen, &files.File_NMEA_Access, &files.File_EtherCAT_Slave}) {
        const std::string name = Path_Utf8(file->filename());
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            continue; // missing in the revision: its defaults, as for a folder
        }
        Result<std::string> content = Git_Show(folder + name, repository);
        if (!content) {
            return content.error();
        }
        if (Status written = Write_File_Atomic(*file, content.value()); !written) {
            return written.error();
        }
    }
    return revision;
}

} // namespace vellicor
