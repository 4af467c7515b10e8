// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/extension_filter.h"

#include <algorithm>
#include <vector>

#include "engine/path_names.h"
#include "engine/text_utils.h"
#include "files/file_list.h"

namespace {

// The set iterates in sorted order, so equal sets always give the same text.
std::string CanonicalText(const ExtensionSet& set) {
    std::string text;
    for (const std::string& member : set) {
        if (!text.empty()) text += ", ";
        text += member;
    }
    return text;
}

// The extension as the filter names it: lower case, "-?" for none.
std::string FilterKeyOf(std::string_view fileName) {
    const std::string extension = ExtensionOfFileName(fileName);
    return extension.empty() ? "-?" : Lowercased(extension);
}

}  // namespace

// Equal text returns at once, so an unchanged field costs nothing. Invalid tokens are dropped here
// without any error, and validity is checked before lower-casing. For example, "png,JPG,jpg" gives
// the set {jpg, png} and the text "jpg, png".
std::string NormaliseFilter(std::string_view text, std::string& cache, ExtensionSet& set) {
    if (text == cache) return cache;
    set.clear();
    Tokens tokens;
    SplitTokens(text, ',', tokens);
    for (const std::string& token : tokens) {
        if (token.empty()) continue;
        const bool valid =
            token == "-?" || std::none_of(token.begin(), token.end(), IsInvalidNameChar);
        if (valid) set.insert(Lowercased(token));
    }
    cache = CanonicalText(set);
    return cache;
}

std::string CanonicalFilterText(std::string_view text) {
    std::string cache;
    ExtensionSet set;
    return NormaliseFilter(text, cache, set);
}

bool FilterRemoves(const ExtensionSet& set, std::string_view fileName) {
    // An empty set removes nothing. A file without an extension is looked up as "-?".
    return !set.empty() && set.count(FilterKeyOf(fileName)) != 0;
}

void ApplyFilter(CListCtrl& list, TextField& filterField, FilterState& state) {
    const std::string text = filterField.GetWindowText();
    // The field is rewritten only when its text was parsed anew. Its text then equals the cache,
    // and the next call skips the parsing.
    if (text != state.cache)
        filterField.SetWindowText(NormaliseFilter(text, state.cache, state.set));
    if (state.set.empty()) return;

    // Rows are collected first and deleted together, so no deletion shifts the indices the loop
    // has yet to visit.
    std::vector<int> doomed;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (FilterRemoves(state.set, list.GetItemText(row, kOldColumn))) doomed.push_back(row);
    }
    list.DeleteItems(doomed);
}
