// Loaded into vellicor-cli with LD_PRELOAD by the fault test: every folder listing of a set
// folder (".vlc<id>-<n>.set") fails with EIO, as a failing disk makes openat fail.

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>

namespace {

bool Names_Set_Folder(const char* path) {
    std::string_view name(path);
    while (name.size() > 1 && name.back() == '/') {
        name.remove_suffix(1);
    }
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    return name.starts_with(".vlc") && name.ends_with(".set");
}

} // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_DIRECTORY) != 0 && Names_Set_Folder(path)) {
        errno = EIO;
        return -1;
    }
    using Openat = int (*)(int, const char*, int, ...);
    static const auto real = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
    return real(folder, path, flags, mode);
}
