// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/directory_walker.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "engine/path_names.h"
#include "engine/text_utils.h"
#include "platform/folder_listing.h"

namespace {

bool HasInvalidNameChar(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsInvalidNameChar);
}

// True for ".", ".." and any longer run of dots. Such folder entries are never reported or walked
// into.
bool IsDotsOnly(std::string_view name) {
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

// A pattern list accepts the token "-?" (files without an extension); a query list treats it like
// any other token and checks its characters.
enum class NameList { Pattern, Query };

// Fills `list` from a comma-separated text: tokens trimmed and lower-cased,
// empty ones skipped, each kept once in order of first appearance.
void ParseNameList(std::string_view text, std::vector<std::string>& list, NameList kind) {
    // The whole text is lower-cased before splitting, so the tokens are compared later against
    // lower-cased names.
    std::string lowered = Lowercased(TrimmedView(text));
    if (lowered.empty()) return;
    // "-all" leaves the list empty, and the matching methods take an empty list as matching every
    // name.
    if (lowered == "-all") {
        list.clear();
        return;
    }
    Tokens tokens;
    SplitTokens(lowered, ',', tokens);
    for (const std::string& token : tokens) {
        if (token.empty()) continue;
        const bool acceptedAsIs = kind == NameList::Pattern && token == "-?";
        // The first token with an invalid character throws. Tokens before it have already been
        // added to the list.
        if (!acceptedAsIs && HasInvalidNameChar(token)) {
            throw std::invalid_argument(kind == NameList::Pattern ? kInvalidPatternMessage
                                                                  : kInvalidQueryMessage);
        }
        if (std::find(list.begin(), list.end(), token) == list.end()) list.push_back(token);
    }
}

}  // namespace

// Each setter checks its argument, so the constructor throws std::invalid_argument for a null
// handler, a missing folder or an invalid list.
CDirectoryWalker::CDirectoryWalker(Handler handler, std::string_view directory,
                                   std::string_view pattern, std::string_view query) {
    SetHandler(std::move(handler));
    SetDirectory(directory);
    SetPattern(pattern);
    SetQuery(query);
}

void CDirectoryWalker::SetHandler(Handler handler) {
    if (!handler) throw std::invalid_argument(kInvalidHandlerMessage);
    handler_ = std::move(handler);
}

void CDirectoryWalker::SetDirectory(std::string_view directory) {
    std::string text = Trimmed(directory);
    // The keywords are matched regardless of case, so "-ROOT" also gives the single path
    // separator.
    if (Lowercased(text) == "-win") text = WindowsDirectory() + kPathSeparator;
    if (Lowercased(text) == "-sys") text = SystemDirectory() + kPathSeparator;
    if (Lowercased(text) == "-root") text = std::string(1, kPathSeparator);
    // An empty text would otherwise name the root folder.
    if (text.empty() || !FolderExists(text)) throw std::invalid_argument(kInvalidDirectoryMessage);
    directory_ = std::move(text);
}

void CDirectoryWalker::SetPattern(std::string_view pattern) {
    pattern_.clear();
    ParseNameList(pattern, pattern_, NameList::Pattern);
}

void CDirectoryWalker::SetQuery(std::string_view query) {
    query_.clear();
    ParseNameList(query, query_, NameList::Query);
}

// The mode is kept in a member because WalkFolder and MatchesQuery read it throughout the walk.
void CDirectoryWalker::Walk(WalkMode mode) {
    mode_ = mode;
    WalkFolder(directory_);
}

void CDirectoryWalker::WalkFolder(const std::string& folder) {
    const auto entries = ListFolder(folder);
    // The unreadable handler gets errno as ListFolder left it, and the folder's subtree is
    // skipped.
    if (!entries) {
        if (unreadable_) unreadable_(folder, errno);
        return;
    }
    const bool files = mode_ == FilesHere || mode_ == FilesRecursive;
    const bool recursive = mode_ == FilesRecursive || mode_ == FoldersRecursive;
    if (listed_) listed_(entries->size());
    // One buffer serves every file of this folder. Each file's name replaces the previous one
    // after the folder prefix.
    std::string path = folder;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const FolderEntry entry = (*entries)[i];
        if (!entry.isFolder) {
            if (files && MatchesPattern(entry.name) && MatchesQuery(entry.name)) {
                path.resize(folder.size());
                path += entry.name;
                Report(path);
            }
            continue;
        }
        // In FilesHere mode subfolders are neither reported nor entered. Dot-only names are
        // skipped in every mode.
        if (IsDotsOnly(entry.name) || mode_ == FilesHere) continue;
        const std::string sub = folder + std::string(entry.name) + kPathSeparator;
        // In folder modes only the query filters folders (the pattern is ignored), and a folder is
        // reported before its subtree is walked.
        if (!files && MatchesQuery(entry.name)) Report(sub);
        // A link to a folder is reported, never entered, so no walk can loop.
        if (recursive && !entry.isLink) WalkFolder(sub);
    }
}

// Exceptions that do not derive from std::exception still propagate out of the walk.
void CDirectoryWalker::Report(const std::string& path) {
    // One failing report must not cut the rest of the walk short.
    try {
        handler_(path);
    } catch (const std::exception&) {
    }
}

// A name without an extension is keyed as "-?", so that pattern token selects it. The extension is
// lower-cased to match the lower-cased list.
bool CDirectoryWalker::MatchesPattern(std::string_view name) const {
    if (pattern_.empty()) return true;
    std::string extension = ExtensionOfFileName(name);
    extension = extension.empty() ? "-?" : Lowercased(extension);
    return std::find(pattern_.begin(), pattern_.end(), extension) != pattern_.end();
}

// The name's stem and each token match if either contains the other. In a file mode "Holiday
// Photo.jpg" becomes "holiday photo", and the tokens "photo" and "my holiday photos" both match
// it.
bool CDirectoryWalker::MatchesQuery(std::string_view name) const {
    if (query_.empty()) return true;
    std::string stem = Trimmed(name);
    if (stem.empty()) return false;
    // Only file modes drop the extension. A dot at position 0 starts a hidden name and is not
    // taken as an extension separator.
    if (mode_ == FilesHere || mode_ == FilesRecursive) {
        const std::size_t dot = stem.rfind('.');
        if (dot != std::string::npos && dot != 0) {
            stem.erase(dot);
            TrimRightInPlace(stem);
        }
    }
    // A leading dot is dropped, so ".bashrc" is matched as "bashrc". A name that is only a dot,
    // after trimming, matches nothing.
    if (stem.front() == '.') {
        stem.erase(0, 1);
        TrimLeftInPlace(stem);
        if (stem.empty()) return false;
    }
    LowercaseInPlace(stem);
    return std::any_of(query_.begin(), query_.end(), [&](const std::string& token) {
        return token.size() <= stem.size() ? stem.find(token) != std::string::npos
                                           : token.find(stem) != std::string::npos;
    });
}

// `path` is taken by reference, so the caller's text keeps the added separator.
bool FolderExists(std::string& path) {
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    return PathExists(path);
}
