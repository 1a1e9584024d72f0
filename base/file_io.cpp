#include "base/file_io.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vellicor {
namespace {

Failure Not_Writable(const std::filesystem::path& path, const std::string& reason) {
    return Failure::Text(Msg_File_Not_Writable).literal(Path_Utf8(path) + ": " + reason);
}

std::filesystem::path Temporary_Beside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return temporary;
}

// Writes and flushes `content` into a new file `temporary`.
Status Write_New_File(const std::filesystem::path& final_path,
                      const std::filesystem::path& temporary, std::string_view content) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Not_Writable(final_path, std::strerror(errno));
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return Not_Writable(final_path, reason);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return Not_Writable(final_path, reason);
    }
    return {};
}

} // namespace

Status Write_File_Atomic(const std::filesystem::path& path, std::string_view content) {
    return Write_Files_Atomic({{path, std::string(content)}});
}

Status Write_Files_Atomic(const std::vector<File_Content>& files) {
    std::vector<std::filesystem::path> temporaries;
    std::vector<std::filesystem::path> backups(files.size()); // empty: no old file
    const auto discard = [&] {
        for (const auto& t : temporaries) {
            ::unlink(t.c_str());
        }
        for (const auto& b : backups) {
            if (!b.empty()) {
                ::unlink(b.c_str());
            }
        }
    };
    for (const auto& file : files) {
        const auto temporary = Temporary_Beside(file.path);
        if (Status written = Write_New_File(file.path, temporary, file.content); !written) {
            discard();
            return written;
        }
        temporaries.push_back(temporary);
    }
    // A second name for every old file, so that a rename failing half-way can put back the
    // files already replaced.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!File_Exists(files[i].path)) {
            continue;
        }
        const auto backup = Temporary_Beside(files[i].path);
        std::error_code ec;
        if (::link(files[i].path.c_str(), backup.c_str()) != 0 &&
            !std::filesystem::copy_file(files[i].path, backup, ec)) {
            discard();
            return Not_Writable(files[i].path, ec ? ec.message() : std::strerror(errno));
        }
        backups[i] = backup;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            for (std::size_t k = 0; k < i; ++k) {
                if (backups[k].empty()) {
                    ::unlink(files[k].path.c_str());
                } else if (::rename(backups[k].c_str(), files[k].path.c_str()) == 0) {
                    backups[k].clear();
                }
            }
            temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
            discard();
            return Not_Writable(files[i].path, reason);
        }
    }
    for (const auto& b : backups) {
        if (!b.empty()) {
            ::unlink(b.c_str());
        }
    }
    return {};
}

Result<std::string> Read_File(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Failure::Text(Msg_File_Not_Readable)
            .literal(Path_Utf8(path) + ": " + std::strerror(errno));
    }
    std::string content;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return Failure::Text(Msg_File_Not_Readable).literal(Path_Utf8(path) + ": read error");
    }
    return content;
}

bool Path_Missing(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found;
}

bool File_Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool Folder_Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace vellicor
