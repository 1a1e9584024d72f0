#pragma once

#include "base/failure.hpp"
#include "image/image_build.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// Two configurations compared as the device sees them: the communication settings the banks
// and the ESI file read, the listener records and the Slave To Master variables paired by what
// they compile to (variables by name while names identify them), and whether the three banks
// and the ESI file come out byte for byte the same. What neither the banks nor the ESI file read
// (rows that are not compiled, settings the device ignores) is kept apart.

struct Diff_Field {
    std::string Name;             // "Position", "Init Value", a setting's key, a bank's field
    std::optional<std::string> A; // decoded, as the device takes it; nothing where A has none
    std::optional<std::string> B;
    friend bool operator==(const Diff_Field&, const Diff_Field&) = default;
};

struct Diff_Entry {
    std::string Section; // "setting", "listener", "variable", "image"
    std::string Change;  // "changed", "added", "removed"; for "image": "differs"
    // The key, "row 3" ("row 3 -> 4" for a row that moved), a variable's name, the bank file,
    // "ESI file" or "build".
    std::string Subject;
    // For "changed" and "differs" the fields that differ; for "added" and "removed" every field.
    std::vector<Diff_Field> Fields;
};

struct Configuration_Diff {
    std::vector<Diff_Entry> Entries;  // what the banks or the ESI file read
    std::vector<Diff_Entry> Not_Read; // what they never read: no difference for the device
    bool Same_For_Device = true;      // the banks and the ESI file are byte for byte the same
};

// Compares the configurations. Fails with the parser's message when a file of either is not
// well-formed XML; a configuration that the build refuses differs from one it accepts.
Result<Configuration_Diff> Diff_Configurations(const Image_Sources& a, const Image_Sources& b,
                                               char decimal_separator);

// One line per entry ("listener row 3 changed: Position 0 -> 4; Index 1 -> 2"), then the entries
// the device never reads under their own heading, then the verdict line.
std::string Diff_Text(const Configuration_Diff& diff);

// {"same": bool, "differences": [entry, ...], "not_read": [entry, ...]}, each entry
// {"section", "change", "subject", "fields": [{"field", "a", "b"}, ...]} with null for a side
// that has no value.
std::string Diff_Json(const Configuration_Diff& diff);

} // namespace vellicor
