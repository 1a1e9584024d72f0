#pragma once

#include "base/failure.hpp"
#include "image/image_build.hpp"

#include <string>
#include <vector>

namespace vellicor {

// Two configurations compared as the device sees them: the communication settings the banks
// and the ESI file read, the listener records by row, the Slave To Master variables by name
// (by row when names do not identify them), and whether the three banks and the ESI file come
// out byte for byte the same.

struct Diff_Entry {
    std::string Section; // "setting", "listener", "variable", "image"
    std::string Change;  // "changed", "added", "removed"; for "image": "differs"
    std::string Subject; // the key, "row 3", a variable's name, the bank file or "ESI file"
    std::string A;       // the first configuration's side; empty when it has none
    std::string B;
};

struct Configuration_Diff {
    std::vector<Diff_Entry> Entries;
    bool Same_For_Device = true; // the banks and the ESI file are byte for byte the same
};

// Compares the configurations. Fails with the parser's message when a file of either is not
// well-formed XML; a configuration that the build refuses differs from one it accepts.
Result<Configuration_Diff> Diff_Configurations(const Image_Sources& a, const Image_Sources& b,
                                               char decimal_separator);

// One line per entry ("listener row 3 changed: A -> B"), then the verdict line.
std::string Diff_Text(const Configuration_Diff& diff);

// {"same": bool, "differences": [{"section", "change", "subject", "a", "b"}, ...]}
std::string Diff_Json(const Configuration_Diff& diff);

} // namespace vellicor
