/*
 * Converts the core's UTF-8 strings and paths to QString and back, the path functions going
 * through the string functions.
 */
#pragma once

#include "base/text_rules.hpp"

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace vellicor {

// UTF-8 texts of the core as the toolkit's strings and back.
inline QString To_Q(std::string_view utf8) {
    // The length is passed along, so the view needs no terminating zero.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string From_Q(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
inline QString Path_To_Q(const std::filesystem::path& path) {
    return To_Q(Path_Utf8(path));
}
inline std::filesystem::path Q_To_Path(const QString& text) {
    return Utf8_Path(From_Q(text));
}

} // namespace vellicor
