#pragma once

#include <string>
#include <vector>

namespace vellicor {

// The table row that Copy_Row took and Paste_Row gives back, shared by every table editor for
// the whole run: the cells' texts, and for each cell whether it was a check-box cell.
struct Row_Clip {
    std::vector<std::string> Row_Clipboard;
    std::vector<bool> Row_Clip_Is_Check;

    bool empty() const { return Row_Clipboard.empty(); }
    void clear() {
        Row_Clipboard.clear();
        Row_Clip_Is_Check.clear();
    }
};

} // namespace vellicor
