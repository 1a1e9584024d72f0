#include "base/file_io.hpp"

#include "base/message_ids.hpp"
#include "base/platform_files.hpp"
#include "base/text_rules.hpp"

#include <atomic>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

namespace vellicor {
namespace {

namespace fs = std::filesystem;

// Every name a writer leaves while it works is ".vlc<process id>-<count>.<kind>": short, so
// that any legal file name can be saved beside it, and telling which process made it, so that a
// later save can remove what a dead writer left.
constexpr std::string_view Litter_Prefix = ".vlc";
constexpr std::string_view Temporary_Kind = "tmp";  // a new file before its rename
constexpr std::string_view Set_Folder_Kind = "set"; // a new (or, after an exchange, old) set
// Names the set folder whose files are to be renamed into the folder that holds the journal.
constexpr std::string_view Journal_Name = ".vlc-set.journal";
// Beside a set's folder: held by whoever replaces or completes a set there.
constexpr std::string_view Set_Lock_Name = ".vlc-set.lock";
// How often a waiting lock tries again.
constexpr std::chrono::milliseconds Lock_Retry{1};
// Links followed before a path counts as a loop (the usual system limit).
constexpr int Max_Link_Hops = 40;

// The system's words in a failure of the platform layer.
std::string Reason_Of(const Failure& failure) {
    std::string text;
    for (const Message_Piece& piece : failure.pieces) {
        text += piece.literal;
    }
    return text;
}

std::string Reason_Of(const Status& status) {
    return Reason_Of(status.error());
}

Failure Not_Writable(const fs::path& path, const std::string& reason) {
    return Failure::Text(Msg_File_Not_Writable).literal(Path_Utf8(path) + ": " + reason);
}

Failure Folder_Not_Made(const fs::path& path, const std::string& reason) {
    return Failure::Text(Msg_Folder_Not_Created).literal(Path_Utf8(path) + ": " + reason);
}

fs::path Parent_Of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

Failure Set_Busy(const fs::path& folder) {
    return Failure::Text(Msg_File_Set_Busy).literal(Path_Utf8(folder));
}

Failure Parent_Not_Writable(const fs::path& parent, const std::string& reason) {
    return Failure::Text(Msg_Conf_Folder_Not_Writable).literal(Path_Utf8(parent) + ": " + reason);
}

fs::path New_Litter_Name(std::string_view kind) {
    // From a random start: processes of two process-id namespaces that share a folder may
    // have the same id.
    static std::atomic<std::uint64_t> counter{std::random_device{}() & 0xFFFFFFFFu};
    return Utf8_Path(std::string(Litter_Prefix) + std::to_string(platform::Process_Id()) + "-" +
                     std::to_string(counter++) + "." + std::string(kind));
}

bool All_Digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a litter name of that kind; nothing for any other name.
std::optional<std::uint64_t> Litter_Writer(std::string_view name, std::string_view kind) {
    if (name.substr(0, Litter_Prefix.size()) != Litter_Prefix) {
        return std::nullopt;
    }
    name.remove_prefix(Litter_Prefix.size());
    const std::size_t dash = name.find('-');
    const std::size_t dot = name.find('.');
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot < dash ||
        name.substr(dot + 1) != kind) {
        return std::nullopt;
    }
    const std::string_view id = name.substr(0, dash);
    if (!All_Digits(id) || !All_Digits(name.substr(dash + 1, dot - dash - 1)) || id.size() > 19) {
        return std::nullopt;
    }
    return std::stoull(std::string(id));
}

// Removes a set folder with the files in it; a folder that holds anything else stays.
void Remove_Set_Folder(const fs::path& folder) {
    std::error_code ec;
    // It may carry the rights of the folder it was to replace.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    const Result<std::vector<platform::Folder_Entry>> entries = platform::List_Folder(folder);
    for (const platform::Folder_Entry& entry :
         entries ? entries.value() : std::vector<platform::Folder_Entry>{}) {
        if (entry.type == fs::file_type::regular) {
            static_cast<void>(platform::Remove_Entry(folder / entry.name));
        }
    }
    static_cast<void>(platform::Remove_Entry(folder));
}

// Which leftovers of one kind count as dead.
enum class Dead {
    Never,
    Writer_Gone, // its process id names no running process (other than this one)
    All,         // the set lock is held, so no writer of this kind is at work
};

bool Counts_Dead(Dead rule, std::uint64_t writer) {
    return rule == Dead::All || (rule == Dead::Writer_Gone && writer != platform::Process_Id() &&
                                 !platform::Process_Alive(writer));
}

// Removes from `folder` the temporary files and the set folders that count as dead by their
// rules. Only a set save may take set folders, after completing its journal: a journal may
// still need the set folder it names.
void Remove_Dead_Leftovers(const fs::path& folder, Dead temporaries_rule, Dead sets_rule) {
    std::vector<fs::path> temporaries;
    std::vector<fs::path> sets;
    const Result<std::vector<platform::Folder_Entry>> entries = platform::List_Folder(folder);
    for (const platform::Folder_Entry& entry :
         entries ? entries.value() : std::vector<platform::Folder_Entry>{}) {
        const std::string name = Path_Utf8(entry.name);
        const auto id = Litter_Writer(name, Temporary_Kind);
        const auto set_id = id ? std::nullopt : Litter_Writer(name, Set_Folder_Kind);
        // Never through a link: what it names is not a writer's leftover.
        if (id && entry.type == fs::file_type::regular && Counts_Dead(temporaries_rule, *id)) {
            temporaries.push_back(folder / entry.name);
        } else if (set_id && entry.type == fs::file_type::directory &&
                   Counts_Dead(sets_rule, *set_id)) {
            sets.push_back(folder / entry.name);
        }
    }
    for (const fs::path& temporary : temporaries) {
        static_cast<void>(platform::Remove_Entry(temporary));
    }
    for (const fs::path& set : sets) {
        Remove_Set_Folder(set);
    }
}

struct Resolved {
    fs::path path;       // the end of the link chain
    fs::file_type type;  // what is there (not_found: nothing)
    bool through_link;   // a link led there
    std::string problem; // a link loop or a path that cannot be examined
};

// Follows the links from `path` to what they finally name.
Resolved Follow_Links(const fs::path& path) {
    Resolved r{path, fs::file_type::not_found, false, {}};
    for (int hop = 0; hop <= Max_Link_Hops; ++hop) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(r.path, ec);
        r.type = status.type();
        if (ec && r.type != fs::file_type::not_found) {
            r.problem = ec.message();
            return r;
        }
        if (r.type != fs::file_type::symlink) {
            return r;
        }
        const fs::path target = fs::read_symlink(r.path, ec);
        if (ec) {
            r.problem = ec.message();
            return r;
        }
        r.path = target.is_absolute() ? target : Parent_Of(r.path) / target;
        r.through_link = true;
    }
    r.problem = "it is a link loop (the links never reach a file)";
    return r;
}

bool Holds_Only(const fs::path& folder, const std::vector<Named_Content>& files) {
    const Result<std::vector<platform::Folder_Entry>> entries = platform::List_Folder(folder);
    if (!entries) {
        return false;
    }
    for (const platform::Folder_Entry& entry : entries.value()) {
        const std::string name = Path_Utf8(entry.name);
        bool known = false;
        for (const Named_Content& file : files) {
            known = known || file.name == name;
        }
        if (!known) {
            return false;
        }
    }
    return true;
}

// What a journal names: the set folder whose files go into the journal's folder, the set folder
// that the old files stepped aside into, and the names of the set's files (a journal of an older
// writer names only the first).
struct Journal {
    std::optional<fs::path> staging;
    std::optional<fs::path> aside;
    std::vector<fs::path> names;
};

std::string Journal_Text(const fs::path& staging, const fs::path& aside,
                         const std::vector<Named_Content>& files) {
    std::string text = Path_Utf8(staging.filename()) + "\n" + Path_Utf8(aside.filename()) + "\n";
    for (const Named_Content& file : files) {
        text += file.name + "\n";
    }
    return text;
}

// The journal of `folder` read back. Only set folders beside `folder` and plain names inside it
// count, so that a journal never leads anywhere else.
Journal Parse_Journal(const fs::path& folder, const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    const auto set_folder = [&](std::size_t line) -> std::optional<fs::path> {
        if (line >= lines.size() || !Litter_Writer(lines[line], Set_Folder_Kind)) {
            return std::nullopt;
        }
        const fs::path set = Parent_Of(folder) / Utf8_Path(lines[line]);
        std::error_code ec;
        if (fs::symlink_status(set, ec).type() != fs::file_type::directory) {
            return std::nullopt;
        }
        return set;
    };
    Journal journal{set_folder(0), set_folder(1), {}};
    for (std::size_t line = 2; line < lines.size(); ++line) {
        if (!Is_Plain_Folder_Name(lines[line])) {
            journal.names.clear(); // not a journal of this writer: no names are trusted
            break;
        }
        journal.names.push_back(Utf8_Path(lines[line]));
    }
    return journal;
}

// The names of the files in the set folder `staging`. A listing that fails is a failure: the
// journal must stay until every new file is in place.
Result<std::vector<fs::path>> Set_Folder_Names(const fs::path& staging) {
    const Result<std::vector<platform::Folder_Entry>> entries = platform::List_Folder(staging);
    if (!entries) {
        return Not_Writable(staging, "the new files of the set cannot be listed: " +
                                         Reason_Of(entries.error()));
    }
    std::vector<fs::path> names;
    for (const platform::Folder_Entry& entry : entries.value()) {
        if (entry.type == fs::file_type::regular) {
            names.push_back(entry.name);
        }
    }
    return names;
}

// Renames the new files of `names` that are still in `staging` into `folder`. With `aside`, an
// old file first steps aside into it, so that until the journal goes every old file is in
// `folder` or in `aside` and the old set can come back; a file that cannot be moved (another
// program holds it open without sharing its deletion, on Windows) stops this before a new file
// takes its place.
Status Move_Into_Place(const fs::path& staging, const fs::path& folder,
                       const std::optional<fs::path>& aside, const std::vector<fs::path>& names) {
    for (const fs::path& name : names) {
        if (!aside || Path_Missing(staging / name) || Path_Missing(folder / name) ||
            !Path_Missing(*aside / name)) {
            continue;
        }
        // Only a file steps aside: whatever else took its name stays and stops the commit.
        std::error_code ec;
        if (const fs::file_type type = fs::symlink_status(folder / name, ec).type();
            type != fs::file_type::regular) {
            return Not_Writable(folder / name, platform::Not_Regular_Reason(type));
        }
        if (const Status failed = platform::Rename_Over(folder / name, *aside / name); !failed) {
            return Not_Writable(folder / name, Reason_Of(failed));
        }
    }
    for (const fs::path& name : names) {
        if (Path_Missing(staging / name)) {
            continue; // in place already
        }
        if (const Status failed = platform::Rename_Over(staging / name, folder / name); !failed) {
            return Not_Writable(folder / name, Reason_Of(failed));
        }
    }
    if (const Status failed = platform::Flush_Folder(folder); !failed) {
        return Not_Writable(folder, Reason_Of(failed));
    }
    return {};
}

// Puts the old set back: the new files that were placed go back into `staging`, then the old
// files that stepped aside return to `folder`. False when a file cannot be moved.
bool Roll_Back(const fs::path& folder, const fs::path& staging, const fs::path& aside,
               const std::vector<fs::path>& names) {
    for (const fs::path& name : names) {
        if (Path_Missing(staging / name) && !Path_Missing(folder / name) &&
            !platform::Rename_Over(folder / name, staging / name)) {
            return false;
        }
    }
    for (const fs::path& name : names) {
        if (!Path_Missing(aside / name) && !platform::Rename_Over(aside / name, folder / name)) {
            return false;
        }
    }
    return platform::Flush_Folder(folder).ok();
}

// Ends a journal whose set stands whole: the set folders it named go, then the journal.
Status Drop_Journal(const fs::path& folder, const Journal& journal) {
    for (const std::optional<fs::path>& set : {journal.staging, journal.aside}) {
        if (set) {
            Remove_Set_Folder(*set);
        }
    }
    const fs::path path = folder / Utf8_Path(Journal_Name);
    if (const Status failed = platform::Remove_Entry(path); !failed && !Path_Missing(path)) {
        return Not_Writable(path, Reason_Of(failed));
    }
    if (const Status failed = platform::Flush_Folder(folder); !failed) {
        return Not_Writable(folder, Reason_Of(failed));
    }
    return {};
}

// Makes the journal's set whole: every new file into its place, or, where one cannot be placed
// (a file that another program holds open), the old set back. Whatever fails leaves the journal,
// so that no reader takes the set as whole and a later completion can finish it.
Status Finish_Journal(const fs::path& folder, const Journal& journal) {
    if (!journal.staging) {
        return Drop_Journal(folder, journal);
    }
    Result<std::vector<fs::path>> names = journal.names;
    if (journal.names.empty()) {
        names = Set_Folder_Names(*journal.staging);
    }
    if (!names) {
        return names.error();
    }
    // An older writer's journal names no files and moved no old file aside.
    const std::optional<fs::path> aside = journal.names.empty() ? std::nullopt : journal.aside;
    const Status placed = Move_Into_Place(*journal.staging, folder, aside, names.value());
    if (!placed && !(aside && Roll_Back(folder, *journal.staging, *journal.aside, journal.names))) {
        return placed;
    }
    return Drop_Journal(folder, journal);
}

// Completes the journal's set replacement in `folder` (links resolved) while no other writer
// can be at work there.
Status Complete_Journal(const fs::path& folder) {
    const fs::path path = folder / Utf8_Path(Journal_Name);
    if (Path_Missing(path)) {
        return {};
    }
    Result<std::string> text = Read_File(path);
    if (!text) {
        return Not_Writable(path, "the journal of an unfinished save cannot be read");
    }
    return Finish_Journal(folder, Parse_Journal(folder, text.value()));
}

// What a set replacement found at the folder it was given.
Status Examine_Set_Folder(const fs::path& named, Resolved& target) {
    target = Follow_Links(named);
    if (!target.problem.empty()) {
        return Folder_Not_Made(named, target.problem);
    }
    if (target.type == fs::file_type::not_found && target.through_link) {
        return Folder_Not_Made(named, "it is a link to nothing (a dangling link)");
    }
    if (target.type != fs::file_type::not_found && target.type != fs::file_type::directory) {
        return Folder_Not_Made(named, "something that is not a folder is in its place");
    }
    return {};
}

// The new set is made in `parent`: a folder there that cannot be written is named, not the set
// folder that could not be made in it.
Failure Set_Parent_Not_Writable(const fs::path& named, const fs::path& parent,
                                const std::string& reason) {
    return Folder_Exists(parent) ? Parent_Not_Writable(parent, reason)
                                 : Folder_Not_Made(named, reason);
}

// Checked before anything is written: once the journal stands, every rename must succeed, and a
// file that its owner marked read-only is never replaced.
Status Check_Replaceable(const fs::path& real, const std::vector<Named_Content>& files) {
    for (const Named_Content& file : files) {
        std::error_code ec;
        const fs::path old = real / Utf8_Path(file.name);
        const fs::file_type type = fs::symlink_status(old, ec).type();
        if (type == fs::file_type::symlink) {
            return Not_Writable(old, "it is a link; a set is replaced only inside its own folder");
        }
        if (type != fs::file_type::not_found && type != fs::file_type::regular) {
            return Not_Writable(old, platform::Not_Regular_Reason(type));
        }
        if (type == fs::file_type::regular && platform::Marked_Read_Only(old)) {
            return Failure::Text(Msg_File_Read_Only).literal(Path_Utf8(old));
        }
    }
    return {};
}

// Writes the new set into a fresh set folder in `parent`, each file with the rights of the one it
// replaces; its path, or the failure (nothing is left then).
Result<fs::path> Write_Staging(const fs::path& named, const fs::path& real, bool missing,
                               const std::vector<Named_Content>& files) {
    const fs::path parent = Parent_Of(real);
    const fs::path staging = parent / New_Litter_Name(Set_Folder_Kind);
    if (const Status failed = platform::Create_Folder(staging); !failed) {
        return Set_Parent_Not_Writable(named, parent, Reason_Of(failed));
    }
    for (const Named_Content& file : files) {
        const fs::path old = real / Utf8_Path(file.name);
        const fs::path like = !missing && File_Exists(old) ? old : fs::path{};
        if (const Status failed =
                platform::Write_New_File(staging / Utf8_Path(file.name), file.content, like);
            !failed) {
            Remove_Set_Folder(staging);
            return Not_Writable(old, Reason_Of(failed));
        }
    }
    if (const Status failed = platform::Flush_Folder(staging); !failed) {
        Remove_Set_Folder(staging);
        return Not_Writable(staging, Reason_Of(failed));
    }
    return staging;
}

// A set folder that did not exist: the staging folder takes its name.
Status Rename_Into_Missing(const fs::path& named, const fs::path& staging, const fs::path& real) {
    if (const Status failed = platform::Rename_Over(staging, real); !failed) {
        Remove_Set_Folder(staging);
        return Folder_Not_Made(named, Reason_Of(failed));
    }
    if (const Status failed = platform::Flush_Folder(Parent_Of(real)); !failed) {
        return Not_Writable(real, Reason_Of(failed));
    }
    return {};
}

// Exchanges the staging folder with `real` in one step where the platform can: true when done
// (the old set is gone), false when the platform cannot (the staging folder stays for the
// journal).
Result<bool> Exchange_Sets(const fs::path& staging, const fs::path& real) {
    std::error_code ec;
    fs::permissions(staging, fs::status(real, ec).permissions(), ec);
    const Result<platform::Exchange> exchanged = platform::Exchange_Folders(staging, real);
    if (!exchanged) {
        Remove_Set_Folder(staging);
        return Not_Writable(real, Reason_Of(exchanged.error()));
    }
    if (exchanged.value() == platform::Exchange::Unsupported) {
        return false;
    }
    // The staging name now holds the old set.
    const Status flushed = platform::Flush_Folder(Parent_Of(real));
    Remove_Set_Folder(staging);
    if (!flushed) {
        return Not_Writable(real, Reason_Of(flushed));
    }
    return true;
}

// After `failure` in a commit, the old set back, or where that cannot be, the new set whole.
Status Undo_Commit(const fs::path& real, const Journal& journal, const Failure& failure) {
    if (Roll_Back(real, *journal.staging, *journal.aside, journal.names)) {
        static_cast<void>(Drop_Journal(real, journal));
        return failure;
    }
    Status finished = Finish_Journal(real, journal);
    return finished ? Status{failure} : finished;
}

// Replaces the set file by file under a journal. The old files step aside first: one that cannot
// be moved (another program holds it open without sharing its deletion, on Windows) stops the
// save while no new file is in place yet. The new files then take the free names. Whatever fails
// is undone; the journal completes (or undoes) a commit that was cut off.
Status Commit_By_Journal(const fs::path& real, const fs::path& staging,
                         const std::vector<Named_Content>& files) {
    const fs::path parent = Parent_Of(real);
    const fs::path aside = parent / New_Litter_Name(Set_Folder_Kind);
    if (const Status failed = platform::Create_Folder(aside); !failed) {
        Remove_Set_Folder(staging);
        return Parent_Not_Writable(parent, Reason_Of(failed));
    }
    if (Status written =
            Write_File_Atomic(real / Utf8_Path(Journal_Name), Journal_Text(staging, aside, files));
        !written) {
        Remove_Set_Folder(staging);
        Remove_Set_Folder(aside);
        return written;
    }
    Journal journal{staging, aside, {}};
    for (const Named_Content& file : files) {
        journal.names.push_back(Utf8_Path(file.name));
    }
    if (Status placed = Move_Into_Place(staging, real, aside, journal.names); !placed) {
        return Undo_Commit(real, journal, placed.error());
    }
    return Drop_Journal(real, journal);
}

// Names_One_Entry for full paths.
bool Same_Entry_Of_Full(const fs::path& a, const fs::path& b) {
    const std::optional<platform::File_Identity> a_id = platform::Identity_Of(a);
    const std::optional<platform::File_Identity> b_id = platform::Identity_Of(b);
    if (a_id && b_id) {
        return *a_id == *b_id;
    }
    const fs::path a_parent = a.parent_path();
    const fs::path b_parent = b.parent_path();
    if (a_parent.empty() || b_parent.empty() || a_parent == a || b_parent == b) {
        return a == b; // a root: nothing above it to compare
    }
    const auto key = [](const fs::path& path) {
        return Upper_Ascii(platform::Resolved_Name(Path_Utf8(path.filename())));
    };
    return key(a) == key(b) && Same_Entry_Of_Full(a_parent, b_parent);
}

} // namespace

Result<std::string> Read_File(const fs::path& path) {
    Result<std::string> content = platform::Read_Regular_File(path, Max_Input_File_Size);
    if (!content) {
        return Failure::Text(Msg_File_Not_Readable)
            .literal(Path_Utf8(path) + ": " + Reason_Of(content.error()));
    }
    return content;
}

bool Path_Missing(const fs::path& path) {
    return platform::Type_At(path) == fs::file_type::not_found;
}

bool File_Exists(const fs::path& path) {
    return platform::Type_At(path) == fs::file_type::regular;
}

bool Folder_Exists(const fs::path& path) {
    return platform::Type_At(path) == fs::file_type::directory;
}

fs::path Full_Path(const fs::path& path) {
    return platform::Full_Path(path);
}

bool Names_One_Entry(const fs::path& a, const fs::path& b) {
    return Same_Entry_Of_Full(platform::Full_Path(a), platform::Full_Path(b));
}

std::optional<std::string> Name_In_Other_Letter_Case(const fs::path& path) {
    if (!Path_Missing(path)) {
        return std::nullopt;
    }
    const std::string wanted = Upper_Ascii(Path_Utf8(path.filename()));
    const Result<std::vector<platform::Folder_Entry>> entries =
        platform::List_Folder(Parent_Of(path));
    for (const platform::Folder_Entry& entry :
         entries ? entries.value() : std::vector<platform::Folder_Entry>{}) {
        if (std::string name = Path_Utf8(entry.name); Upper_Ascii(name) == wanted) {
            return name;
        }
    }
    return std::nullopt;
}

namespace {

// True for what the system's own links reach but no link text names: /dev/stdout ends in
// "/proc/self/fd/1", whose link text for a pipe ("pipe:[...]") is no path at all.
bool Is_Stream(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    return type == fs::file_type::fifo || type == fs::file_type::character ||
           type == fs::file_type::block || type == fs::file_type::socket;
}

} // namespace

Status Write_File_Atomic(const fs::path& path, std::string_view content, Leftovers leftovers) {
    if (std::error_code ec; Is_Stream(path)) {
        return Not_Writable(path, platform::Not_Regular_Reason(fs::status(path, ec).type()));
    }
    const Resolved target = Follow_Links(path);
    if (!target.problem.empty()) {
        return Not_Writable(path, target.problem);
    }
    if (target.type != fs::file_type::not_found && target.type != fs::file_type::regular) {
        return Not_Writable(path, platform::Not_Regular_Reason(target.type));
    }
    if (target.type == fs::file_type::regular && platform::Marked_Read_Only(target.path)) {
        return Failure::Text(Msg_File_Read_Only).literal(Path_Utf8(path));
    }
    const fs::path folder = Parent_Of(target.path);
    if (leftovers == Leftovers::Remove) {
        Remove_Dead_Leftovers(folder, Dead::Writer_Gone, Dead::Never);
    }
    const fs::path like = target.type == fs::file_type::regular ? target.path : fs::path{};
    const fs::path temporary = folder / New_Litter_Name(Temporary_Kind);
    if (const Status failed = platform::Write_New_File(temporary, content, like); !failed) {
        return Not_Writable(path, Reason_Of(failed));
    }
    if (const Status failed = platform::Rename_Over(temporary, target.path); !failed) {
        static_cast<void>(platform::Remove_Entry(temporary));
        return Not_Writable(path, Reason_Of(failed));
    }
    if (const Status failed = platform::Flush_Folder(folder); !failed) {
        return Not_Writable(path, "the new file is in place, but its folder was not flushed: " +
                                      Reason_Of(failed));
    }
    return {};
}

Status Write_Output_File(const fs::path& path, std::string_view content) {
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type != fs::file_type::fifo && type != fs::file_type::character) {
        return Write_File_Atomic(path, content);
    }
    if (const Status written = platform::Write_Stream_File(path, content); !written) {
        return Not_Writable(path, Reason_Of(written));
    }
    return {};
}

fs::path Write_Target(const fs::path& path) {
    return Follow_Links(path).path;
}

File_Lock::File_Lock() = default;
File_Lock::~File_Lock() = default;

File_Lock::Outcome File_Lock::Take(const fs::path& path, std::chrono::milliseconds wait,
                                   std::string& reason) {
    auto file = std::make_unique<platform::Lock_File>();
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (file->Try_Lock(path, reason)) {
        case platform::Lock_File::Try::Taken:
            file_ = std::move(file);
            return Outcome::Taken;
        case platform::Lock_File::Try::Not_Opened:
            return Outcome::Not_Opened;
        case platform::Lock_File::Try::Blocked:
            return Outcome::Blocked;
        case platform::Lock_File::Try::Unsupported:
            return Outcome::Unsupported;
        case platform::Lock_File::Try::Busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return Outcome::Busy;
        }
        std::this_thread::sleep_for(Lock_Retry);
    }
}

std::intptr_t File_Lock::Handle() const {
    return file_ ? file_->Handle() : -1;
}

Failure Lock_File_Blocked(const fs::path& path, const std::string& reason) {
    return Failure::Text(Msg_Lock_File_Blocked).literal(Path_Utf8(path) + ": " + reason);
}

fs::path File_Set_Lock_Path(const fs::path& folder) {
    const fs::path named = folder.has_filename() ? folder : folder.parent_path();
    return Parent_Of(Follow_Links(named).path) / Utf8_Path(Set_Lock_Name);
}

Status Create_Folder(const fs::path& folder) {
    if (const Status failed = platform::Create_Folder(folder); !failed) {
        return Folder_Not_Made(folder, Reason_Of(failed));
    }
    return {};
}

Status Complete_File_Set(const fs::path& named, std::chrono::milliseconds lock_wait) {
    // The set folder lies beside the folder a link names, not beside the link.
    const Resolved target = Follow_Links(named);
    const fs::path folder = target.type == fs::file_type::directory ? target.path : named;
    // Taken also without a journal: a replacement under way (an exchange writes none) ends first.
    File_Lock lock;
    std::string reason;
    const fs::path lock_path = File_Set_Lock_Path(folder);
    const File_Lock::Outcome locked = lock.Take(lock_path, lock_wait, reason);
    if (locked == File_Lock::Outcome::Busy) {
        return Set_Busy(folder);
    }
    if (locked == File_Lock::Outcome::Blocked) {
        return Lock_File_Blocked(lock_path, reason);
    }
    // Without a lock file (a read-only folder beside the set) no writer can be at work there.
    return Complete_Journal(folder);
}

Status Replace_File_Set(const fs::path& folder, const std::vector<Named_Content>& files,
                        std::chrono::milliseconds lock_wait,
                        const std::function<Status()>& under_lock) {
    const fs::path named = folder.has_filename() ? folder : folder.parent_path();
    // What is at `named`, examined before the lock (to find where it lives) and again under it
    // (another writer may have made the folder meanwhile).
    Resolved target;
    if (Status examined = Examine_Set_Folder(named, target); !examined) {
        return examined;
    }
    const fs::path parent = Parent_Of(target.path);
    File_Lock lock;
    std::string lock_reason;
    const fs::path lock_path = File_Set_Lock_Path(target.path);
    const File_Lock::Outcome locked = lock.Take(lock_path, lock_wait, lock_reason);
    if (locked == File_Lock::Outcome::Busy) {
        return Set_Busy(target.path);
    }
    if (locked == File_Lock::Outcome::Blocked) {
        return Lock_File_Blocked(lock_path, lock_reason);
    }
    if (locked == File_Lock::Outcome::Not_Opened) {
        return Set_Parent_Not_Writable(named, parent, lock_reason);
    }
    if (Status examined = Examine_Set_Folder(named, target); !examined) {
        return examined;
    }
    if (under_lock) {
        if (Status allowed = under_lock(); !allowed) {
            return allowed;
        }
    }
    const fs::path real = target.path;
    const bool missing = target.type == fs::file_type::not_found;
    // While the lock is held no other writer is at work, so whatever one left is dead, even
    // where its process id names a process that runs (another id namespace, an id reused).
    const Dead unlocked_or_all =
        locked == File_Lock::Outcome::Taken ? Dead::All : Dead::Writer_Gone;
    if (!missing) {
        if (Status completed = Complete_Journal(real); !completed) {
            return completed;
        }
        Remove_Dead_Leftovers(real, unlocked_or_all, Dead::Never);
    }
    // Temporaries beside the set come from single-file saves, which take no set lock.
    Remove_Dead_Leftovers(parent, Dead::Writer_Gone, unlocked_or_all);

    if (Status replaceable = Check_Replaceable(real, files); !replaceable) {
        return replaceable;
    }
    const Result<fs::path> staging = Write_Staging(named, real, missing, files);
    if (!staging) {
        return staging.error();
    }
    if (missing) {
        return Rename_Into_Missing(named, staging.value(), real);
    }
    // Other entries of the folder stay where they are: the journal moves only the set's files.
    if (Holds_Only(real, files)) {
        const Result<bool> exchanged = Exchange_Sets(staging.value(), real);
        if (!exchanged) {
            return exchanged.error();
        }
        if (exchanged.value()) {
            return {};
        }
    }
    return Commit_By_Journal(real, staging.value(), files);
}

std::vector<std::string> List_Visible_Folders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_directory(type_ec) || platform::Entry_Hidden(it->path())) {
            continue;
        }
        std::string name = Path_Utf8(it->path().filename());
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    return names;
}

bool Name_Hides_Folder(std::string_view name) {
    return platform::Name_Hides(name);
}

void Fail_Writes_Past_Size_Limit() {
    platform::Fail_Writes_Past_Size_Limit();
}

} // namespace vellicor
