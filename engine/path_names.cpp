// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/path_names.h"

#include <filesystem>
#include <system_error>

#include "engine/text_utils.h"

namespace {

// The file name of a path as a view: after the last separator, trimmed.
std::string_view FileNameView(std::string_view path) {
    // No separator keeps the whole path. "a/b.txt " gives "b.txt" after trimming.
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator != std::string_view::npos) path.remove_prefix(separator + 1);
    return TrimmedView(path);
}

}  // namespace

std::string FileNameOfPath(std::string_view path) { return std::string(FileNameView(path)); }

std::string FolderOfPath(std::string_view path) {
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string_view::npos) return {};
    // The trailing separator is kept: "dir/sub/x" gives "dir/sub/".
    return Trimmed(path.substr(0, separator + 1));
}

std::string ExtensionOfFileName(std::string_view path) {
    const std::string_view name = FileNameView(path);
    const std::size_t dot = name.rfind('.');
    // "archive.tar.gz" gives "gz" and ".bashrc" gives "bashrc". A name without a full stop gives
    // empty.
    if (dot == std::string_view::npos) return {};
    return Trimmed(name.substr(dot + 1));
}

std::string IdOfFileName(std::string_view path) {
    const std::string_view name = FileNameView(path);
    // rfind's npos takes the whole name, so "README" stays "README". The part before the dot is
    // not trimmed again: "notes .txt" gives "notes ".
    return std::string(name.substr(0, name.rfind('.')));
}

std::string_view WithoutTrailingDotsAndBlanks(std::string_view name) {
    const std::size_t last = name.find_last_not_of(". ");
    // "a. . " gives "a", and "..." gives empty.
    return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

std::string ProgramFolderOfPath(std::string_view programPath) {
    const std::size_t separator = programPath.rfind(kPathSeparator);
    // Without a separator, npos keeps the whole path.
    return std::string(programPath.substr(0, separator));
}

std::string ProgramFolder() {
    // A program started through PATH has a bare name as its first argument,
    // so the kernel's record of the executable is the reliable source.
    std::error_code error;
    // Relies on Linux's /proc. Any error gives an empty folder.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return {};
    return ProgramFolderOfPath(exe.string());
}

std::string ManualPath(const std::string& programFolder) {
    const std::filesystem::path folder(programFolder);
    const std::string candidates[] = {
        (folder / "Manual.html").lexically_normal().string(),
        (folder / "../share/doc/quorvel/Manual.html").lexically_normal().string()};
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    // When neither file exists, the path beside the program is returned.
    return candidates[0];
}
