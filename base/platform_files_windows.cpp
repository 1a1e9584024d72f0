#include "base/platform_files.hpp"

#include <windows.h>

namespace vellicor::platform {
namespace {

// How often, and how far apart, a rename that another program's open refuses is tried again.
constexpr int Rename_Attempts = 25;
constexpr DWORD Rename_Retry_Milliseconds = 20;

std::string Error_Text(DWORD code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer, hence
    // LocalFree below. Inserts are ignored because no arguments are passed for placeholders such
    // as %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring{};
    ::LocalFree(buffer);
    // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
    // is denied", which fits inside a longer message.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "system error " + std::to_string(code);
    }
    // The path serves only as a converter from UTF-16 to UTF-8.
    const std::u8string utf8 = std::filesystem::path(text).u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

// Call this directly after the failed call, since another API call may replace the code.
std::string Last_Error_Text() {
    return Error_Text(::GetLastError());
}

Failure Error_Failure(DWORD code) {
    return Failure::Literal(Error_Text(code));
}

Failure Last_Error_Failure() {
    return Error_Failure(::GetLastError());
}

Failure Not_Regular(std::filesystem::file_type type) {
    return Failure::Literal(Not_Regular_Reason(type));
}

// Owns one kernel handle and closes it on scope exit. Both null and INVALID_HANDLE_VALUE count as
// empty, because Windows functions differ in which of them they return on failure.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now and reports whether the system accepted it.
    bool close() {
        const bool closed = ::CloseHandle(handle_) != 0;
        // Emptied even when closing failed, so the destructor does not close the same handle
        // twice.
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// An open of `path` (links followed, folders included) that reads nothing but what the system
// says of the entry; sharing everything, so that it never conflicts with another program's open.
HANDLE Open_For_Query(const std::filesystem::path& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool Names_Nothing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
           code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

// The plain form of a "\\?\" path when it has one that names the same entry: short enough, and
// no part ending in a dot or a blank, which the plain form would drop. Empty otherwise.
std::wstring Plain_Form(const std::wstring& full) {
    std::wstring plain;
    if (full.starts_with(L"\\\\?\\UNC\\")) {
        plain = L"\\\\" + full.substr(8);
    } else if (full.starts_with(L"\\\\?\\") && full.size() >= 6 && full[5] == L':') {
        plain = full.substr(4);
    }
    if (plain.size() >= MAX_PATH) {
        return {};
    }
    for (std::size_t end = plain.find(L'\\'); end != std::wstring::npos;) {
        const std::size_t next = plain.find(L'\\', end + 1);
        const std::size_t last = (next == std::wstring::npos ? plain.size() : next) - 1;
        if (last > end && (plain[last] == L'.' || plain[last] == L' ')) {
            return {};
        }
        end = next;
    }
    return plain;
}

} // namespace

std::filesystem::path Full_Path(const std::filesystem::path& path) {
    std::wstring full = path.wstring();
    // A "\\?\" path is full as it stands, and the system takes it verbatim.
    if (!full.starts_with(L"\\\\?\\")) {
        const DWORD size = ::GetFullPathNameW(full.c_str(), 0, nullptr, nullptr);
        if (size == 0) {
            return path;
        }
        std::wstring resolved(size, L'\0');
        const DWORD length = ::GetFullPathNameW(full.c_str(), size, resolved.data(), nullptr);
        if (length == 0 || length >= size) {
            return path;
        }
        resolved.resize(length);
        full = std::move(resolved);
    }
    if (const std::wstring plain = Plain_Form(full); !plain.empty()) {
        full = plain;
    } else if (full.size() >= MAX_PATH && !full.starts_with(L"\\\\?\\")) {
        // Too long for the plain form: only the "\\?\" form reaches it.
        full = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    }
    // A drive's root keeps its separator ("C:\"); a share needs none ("\\server\share").
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) {
        full.pop_back();
    }
    return std::filesystem::path(full);
}

std::filesystem::file_type Type_At(const std::filesystem::path& path) {
    using std::filesystem::file_type;
    Handle entry(Open_For_Query(path));
    if (!entry.valid()) {
        return Names_Nothing(::GetLastError()) ? file_type::not_found : file_type::unknown;
    }
    switch (::GetFileType(entry.get())) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return file_type::fifo;
    case FILE_TYPE_CHAR:
        return file_type::character;
    default:
        return file_type::unknown;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entry.get(), &info)) {
        return file_type::unknown;
    }
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? file_type::directory
                                                                   : file_type::regular;
}

std::optional<File_Identity> Identity_Of(const std::filesystem::path& path) {
    Handle entry(Open_For_Query(path));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry.valid() || !::GetFileInformationByHandle(entry.get(), &info)) {
        return std::nullopt;
    }
    return File_Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::string Resolved_Name(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.remove_suffix(1);
    }
    return std::string(name);
}

bool Marked_Read_Only(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
               FILE_ATTRIBUTE_READONLY;
}

Result<std::vector<Folder_Entry>> List_Folder(const std::filesystem::path& folder) {
    using std::filesystem::file_type;
    std::vector<Folder_Entry> entries;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = folder.wstring() + L"\\*";
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return Last_Error_Failure();
    }
    for (bool more = true; more; more = ::FindNextFileW(search, &found) != 0) {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const DWORD attributes = found.dwFileAttributes;
        const file_type type = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                                       found.dwReserved0 == IO_REPARSE_TAG_SYMLINK
                                   ? file_type::symlink
                               : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? file_type::directory
                                                                              : file_type::regular;
        entries.push_back({std::filesystem::path(name), type});
    }
    const DWORD code = ::GetLastError();
    ::FindClose(search);
    if (code != ERROR_NO_MORE_FILES) {
        return Error_Failure(code);
    }
    return entries;
}

Status Remove_Entry(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!(folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str()))) {
        return Last_Error_Failure();
    }
    return {};
}

Result<std::string> Read_Regular_File(const std::filesystem::path& path, std::uintmax_t limit) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Not_Regular(std::filesystem::file_type::directory);
    }
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return Last_Error_Failure();
    }
    // A pipe or a character device (NUL, CON, COM1) is not a file to read whole.
    switch (::GetFileType(file.get())) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return Not_Regular(std::filesystem::file_type::fifo);
    case FILE_TYPE_CHAR:
        return Not_Regular(std::filesystem::file_type::character);
    default:
        return Not_Regular(std::filesystem::file_type::unknown);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return Last_Error_Failure();
    }
    const Failure too_large = Failure::Literal("the file is larger than " +
                                               std::to_string(limit / (1024 * 1024)) + " MiB");
    if (static_cast<std::uintmax_t>(size.QuadPart) > limit) {
        return too_large;
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
            return Last_Error_Failure();
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, n);
        if (content.size() > limit) {
            return too_large;
        }
    }
    return content;
}

namespace {

// Writes all of `content` to `file` in pieces WriteFile takes; false (GetLastError set) when a
// write fails.
bool Write_All(HANDLE file, std::string_view content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const std::size_t rest = content.size() - written;
        const DWORD chunk = rest > 0x40000000 ? 0x40000000 : static_cast<DWORD>(rest);
        DWORD n = 0;
        if (!::WriteFile(file, content.data() + written, chunk, &n, nullptr)) {
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace

Status Write_New_File(const std::filesystem::path& path, std::string_view content,
                      const std::filesystem::path& like) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (!like.empty()) {
        const DWORD old = ::GetFileAttributesW(like.c_str());
        if (old != INVALID_FILE_ATTRIBUTES) {
            // Only the attributes a new file can carry; a read-only file is refused before.
            attributes = old & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_SYSTEM);
            if (attributes == 0) {
                attributes = FILE_ATTRIBUTE_NORMAL;
            }
        }
    }
    Handle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (!file.valid()) {
        return Last_Error_Failure();
    }
    const auto fail = [&](DWORD code) {
        file.close();
        ::DeleteFileW(path.c_str());
        return Error_Failure(code);
    };
    if (!Write_All(file.get(), content)) {
        return fail(::GetLastError());
    }
    if (!::FlushFileBuffers(file.get())) {
        return fail(::GetLastError());
    }
    if (!file.close()) {
        const DWORD code = ::GetLastError();
        ::DeleteFileW(path.c_str());
        return Error_Failure(code);
    }
    return {};
}

Status Write_Stream_File(const std::filesystem::path& path, std::string_view content) {
    Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return Last_Error_Failure();
    }
    if (const DWORD type = ::GetFileType(file.get());
        type != FILE_TYPE_PIPE && type != FILE_TYPE_CHAR) {
        return Failure::Literal(Not_Regular_Reason(std::filesystem::file_type::unknown));
    }
    if (!Write_All(file.get(), content)) {
        return Last_Error_Failure();
    }
    if (!file.close()) {
        return Last_Error_Failure();
    }
    return {};
}

Status Create_Folder(const std::filesystem::path& path) {
    if (!::CreateDirectoryW(path.c_str(), nullptr)) {
        return Last_Error_Failure();
    }
    return {};
}

Status Rename_Over(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Replacing is for files only: the system refuses the flag for a folder.
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (folder ? 0u : DWORD{MOVEFILE_REPLACE_EXISTING});
    // A virus scanner or an indexer holds a new file for a moment: try again briefly, as editors
    // do, before the failure counts.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return {};
        }
        const DWORD code = ::GetLastError();
        if ((code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) ||
            attempt == Rename_Attempts) {
            return Error_Failure(code);
        }
        ::Sleep(Rename_Retry_Milliseconds);
    }
}

Status Flush_Folder(const std::filesystem::path& folder) {
    (void)folder; // the renames were written through
    return {};
}

Result<Exchange> Exchange_Folders(const std::filesystem::path& a, const std::filesystem::path& b) {
    (void)a;
    (void)b;
    return Exchange::Unsupported;
}

std::uint64_t Process_Id() {
    return ::GetCurrentProcessId();
}

bool Process_Alive(std::uint64_t id) {
    // Process ids have 32 bits here; without this test 0x100000004 would be cut to 4 and match an
    // unrelated process.
    if (id > 0xFFFFFFFFu) {
        return false;
    }
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // Refused access means that it runs under another user.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code
    // decides. If the code cannot be read, the process counts as running.
    const bool running = ::GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

bool Entry_Hidden(const std::filesystem::path& entry) {
    const DWORD attributes = ::GetFileAttributesW(entry.c_str());
    // An entry whose attributes cannot be read, such as a missing one, counts as not hidden.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

bool Name_Hides(std::string_view name) {
    (void)name;
    return false;
}

Lock_File::~Lock_File() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

Lock_File::Try Lock_File::Try_Lock(const std::filesystem::path& path, std::string& reason) {
    if (locked_) {
        return Try::Taken;
    }
    // No sharing: the open itself is the lock, and it lasts while any handle of it is open, in
    // this process or in a program that was handed a copy. A name with a leading "." is hidden
    // here as it is on POSIX.
    const DWORD attributes =
        path.filename().wstring().starts_with(L'.') ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    // A link (opened as itself, never followed) or a folder at the path is no lock file.
    const auto blocking = [&](DWORD standing) {
        if ((standing & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            reason = Link_Not_Lock_Reason;
            return true;
        }
        if ((standing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            reason = Not_Regular_Reason(std::filesystem::file_type::directory);
            return true;
        }
        return false;
    };
    if (const DWORD standing = ::GetFileAttributesW(path.c_str());
        standing != INVALID_FILE_ATTRIBUTES && blocking(standing)) {
        return Try::Blocked;
    }
    const auto open = [&](DWORD access, DWORD disposition) {
        return ::CreateFileW(path.c_str(), access, 0, nullptr, disposition,
                             attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    HANDLE file = open(GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        const std::string denied = Last_Error_Text();
        // A lock needs no right to write: a lock file made earlier serves a read-only folder.
        file = open(GENERIC_READ, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_SHARING_VIOLATION) {
            reason = denied;
            return Try::Not_Opened;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_SHARING_VIOLATION) {
            return Try::Busy;
        }
        reason = Last_Error_Text();
        return Try::Not_Opened;
    }
    BY_HANDLE_FILE_INFORMATION opened{};
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        reason = Not_Regular_Reason(std::filesystem::file_type::character);
        return Try::Blocked;
    }
    if (::GetFileInformationByHandle(file, &opened) != 0 && blocking(opened.dwFileAttributes)) {
        ::CloseHandle(file);
        return Try::Blocked;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    locked_ = true;
    return Try::Taken;
}

void Fail_Writes_Past_Size_Limit() {} // no such signal

} // namespace vellicor::platform
