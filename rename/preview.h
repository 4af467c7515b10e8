// SPDX-License-Identifier: GPL-3.0-or-later
// The name preview: every row's proposed new name, recomputed from the
// prototype after each change to the list, the prototype or the filter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/expand_prototype.h"
#include "engine/template_context.h"
#include "files/extension_filter.h"
#include "files/file_facts.h"
#include "platform/list_ctrl.h"
#include "platform/text_field.h"

// One row's new name as the preview shows it: trailing full stops and blanks
// dropped, as the file system would drop them. `tagFailed` says that a tag
// could not be evaluated (it stands as "${error}" in the name); `failedTag`
// is the first such tag as the prototype writes it.
struct PreviewRow {
    std::string name;
    bool tagFailed = false;
    std::string failedTag;
};

// Expands the prototype for the file `oldName` in `folder`; the file tags
// read `facts` (nullptr: they cannot be evaluated).
PreviewRow PreviewRowName(const CompiledPrototype& prototype, TemplateContext& context,
                          std::string_view folder, std::string_view oldName,
                          FileFactsSource* facts);

// What a preview pass learnt of its rows besides their names: which rows a
// tag could not be evaluated for (their files must keep their names), and
// the first of them.
struct PreviewOutcome {
    std::vector<bool> tagFailed;  // by row
    int firstFailedRow = -1;
    std::string firstFailedTag;  // as the prototype writes it, such as "${date}"

    bool TagFailed(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < tagFailed.size() &&
               tagFailed[static_cast<std::size_t>(row)];
    }
    // Starts the outcome of a pass over `rows` rows.
    void Reset(int rows);
    // Takes in what the pass made of row `row`.
    void Note(int row, const PreviewRow& result);
};

// Writes PreviewRowName of every row into its New cell, top to bottom, with
// one counter context for the whole pass; returns what it learnt.
PreviewOutcome PreviewNames(CListCtrl& list, std::string_view prototype,
                            FileFactsSource* facts = nullptr);

// What a refresh works on: the list, the two fields, the filter's state, and
// optionally what the file tags read and where the outcome goes.
struct RefreshTargets {
    CListCtrl& list;
    TextField& prototype;
    TextField& filter;
    FilterState& filterState;
    FileFactsSource* facts = nullptr;
    PreviewOutcome* outcome = nullptr;
};

// Cleans the prototype field and applies the filter; returns the cleaned
// prototype. An empty list forgets what the file tags read.
std::string PrepareRefresh(RefreshTargets targets);

// Under the wait cursor: cleans the prototype field, applies the filter,
// then previews the names.
void RefreshList(RefreshTargets targets);
