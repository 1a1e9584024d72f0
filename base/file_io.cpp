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
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->symlink_status(type_ec).type() == fs::file_type::regular) {
            fs::remove(it->path(), type_ec);
        }
    }
    fs::remove(folder, ec);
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
    std::error_code ec;
    std::vector<fs::path> temporaries;
    std::vector<fs::path> sets;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Path_Utf8(it->path().filename());
        const auto id = Litter_Writer(name, Temporary_Kind);
        const auto set_id = id ? std::nullopt : Litter_Writer(name, Set_Folder_Kind);
        if (!id && !set_id) {
            continue; // the name alone says no writer left it: no look at the entry itself
        }
        // Never through a link: what it names is not a writer's leftover.
        std::error_code type_ec;
        const fs::file_type type = it->symlink_status(type_ec).type();
        if (id && type == fs::file_type::regular && Counts_Dead(temporaries_rule, *id)) {
            temporaries.push_back(it->path());
        } else if (set_id && type == fs::file_type::directory && Counts_Dead(sets_rule, *set_id)) {
            sets.push_back(it->path());
        }
    }
    for (const fs::path& temporary : temporaries) {
        fs::remove(temporary, ec);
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
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Path_Utf8(it->path().filename());
        bool known = false;
        for (const Named_Content& file : files) {
            known = known || file.name == name;
        }
        if (!known) {
            return false;
        }
    }
    return !ec;
}

// Completes the journal's set replacement in `folder` (links resolved) while no other writer
// can be at work there.
Status Complete_Journal(const fs::path& folder) {
    const fs::path journal = folder / Utf8_Path(Journal_Name);
    if (Path_Missing(journal)) {
        return {};
    }
    Result<std::string> text = Read_File(journal);
    if (!text) {
        return Not_Writable(journal, "the journal of an unfinished save cannot be read");
    }
    std::string name = text.value();
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
        name.pop_back();
    }
    // Only a set folder beside this one: a journal never leads anywhere else.
    const fs::path staging = Parent_Of(folder) / Utf8_Path(name);
    std::error_code ec;
    if (Litter_Writer(name, Set_Folder_Kind) &&
        fs::symlink_status(staging, ec).type() == fs::file_type::directory) {
        for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            if (it->symlink_status(type_ec).type() != fs::file_type::regular) {
                continue;
            }
            const fs::path into = folder / it->path().filename();
            if (std::string reason = platform::Rename_Over(it->path(), into); !reason.empty()) {
                return Not_Writable(into, reason);
            }
        }
        if (std::string reason = platform::Flush_Folder(folder); !reason.empty()) {
            return Not_Writable(folder, reason);
        }
        Remove_Set_Folder(staging);
    }
    if (!fs::remove(journal, ec) && ec) {
        return Not_Writable(journal, ec.message());
    }
    if (std::string reason = platform::Flush_Folder(folder); !reason.empty()) {
        return Not_Writable(folder, reason);
    }
    return {};
}

} // namespace

Result<std::string> Read_File(const fs::path& path) {
    std::string content;
    if (const std::string reason = platform::Read_Regular_File(path, Max_Input_File_Size, content);
        !reason.empty()) {
        return Failure::Text(Msg_File_Not_Readable).literal(Path_Utf8(path) + ": " + reason);
    }
    return content;
}

bool Path_Missing(const fs::path& path) {
    std::error_code ec;
    return fs::status(path, ec).type() == fs::file_type::not_found;
}

bool File_Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Folder_Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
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
    const fs::path folder = Parent_Of(target.path);
    if (leftovers == Leftovers::Remove) {
        Remove_Dead_Leftovers(folder, Dead::Writer_Gone, Dead::Never);
    }
    const fs::path like = target.type == fs::file_type::regular ? target.path : fs::path{};
    const fs::path temporary = folder / New_Litter_Name(Temporary_Kind);
    if (std::string reason = platform::Write_New_File(temporary, content, like); !reason.empty()) {
        return Not_Writable(path, reason);
    }
    if (std::string reason = platform::Rename_Over(temporary, target.path); !reason.empty()) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return Not_Writable(path, reason);
    }
    if (std::string reason = platform::Flush_Folder(folder); !reason.empty()) {
        return Not_Writable(path,
                            "the new file is in place, but its folder was not flushed: " + reason);
    }
    return {};
}

Status Write_Output_File(const fs::path& path, std::string_view content) {
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type != fs::file_type::fifo && type != fs::file_type::character) {
        return Write_File_Atomic(path, content);
    }
    const std::string reason = platform::Write_Stream_File(path, content);
    return reason.empty() ? Status{} : Not_Writable(path, reason);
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
    if (std::string reason = platform::Create_Folder(folder); !reason.empty()) {
        return Folder_Not_Made(folder, reason);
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
    // What is at `named`, checked before the lock (to find where it lives) and again under it
    // (another writer may have made the folder meanwhile).
    const auto examine = [&](Resolved& target) -> Status {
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
    };
    Resolved target;
    if (Status examined = examine(target); !examined) {
        return examined;
    }
    const fs::path parent = Parent_Of(target.path);
    // The new set is made in `parent`: a folder there that cannot be written is named, not the
    // set folder that could not be made in it.
    const auto parent_not_writable = [&](const std::string& reason) {
        return Folder_Exists(parent) ? Parent_Not_Writable(parent, reason)
                                     : Folder_Not_Made(named, reason);
    };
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
        return parent_not_writable(lock_reason);
    }
    if (Status examined = examine(target); !examined) {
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

    // Checked before anything is written: once the journal stands, every rename must succeed.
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
    }
    const fs::path staging = parent / New_Litter_Name(Set_Folder_Kind);
    if (std::string reason = platform::Create_Folder(staging); !reason.empty()) {
        return parent_not_writable(reason);
    }
    std::error_code ec;
    for (const Named_Content& file : files) {
        const fs::path old = real / Utf8_Path(file.name);
        const fs::path like = !missing && File_Exists(old) ? old : fs::path{};
        if (std::string reason =
                platform::Write_New_File(staging / Utf8_Path(file.name), file.content, like);
            !reason.empty()) {
            Remove_Set_Folder(staging);
            return Not_Writable(old, reason);
        }
    }
    if (std::string reason = platform::Flush_Folder(staging); !reason.empty()) {
        Remove_Set_Folder(staging);
        return Not_Writable(staging, reason);
    }
    if (missing) {
        if (std::string reason = platform::Rename_Over(staging, real); !reason.empty()) {
            Remove_Set_Folder(staging);
            return Folder_Not_Made(named, reason);
        }
        if (std::string reason = platform::Flush_Folder(parent); !reason.empty()) {
            return Not_Writable(real, reason);
        }
        return {};
    }
    // Other entries of the folder stay where they are: the journal moves only the set's files.
    if (Holds_Only(real, files)) {
        fs::permissions(staging, fs::status(real, ec).permissions(), ec);
        std::string reason;
        const platform::Exchange exchanged = platform::Exchange_Folders(staging, real, reason);
        if (exchanged == platform::Exchange::Failed) {
            Remove_Set_Folder(staging);
            return Not_Writable(real, reason);
        }
        if (exchanged == platform::Exchange::Done) {
            // The staging name now holds the old set.
            reason = platform::Flush_Folder(parent);
            Remove_Set_Folder(staging);
            return reason.empty() ? Status{} : Not_Writable(real, reason);
        }
    }
    if (Status journal =
            Write_File_Atomic(real / Utf8_Path(Journal_Name), Path_Utf8(staging.filename()) + "\n");
        !journal) {
        Remove_Set_Folder(staging);
        return journal;
    }
    return Complete_Journal(real);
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
