// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a command-line job, made as the files are found: each file is
// listed once (as Add File and Add Folder list it), left out when the filter
// names its extension, named by the prototype, given --find and --replace,
// and handed to the planner at once. No list of all rows is kept besides
// the plan, so a job over a million files holds each name once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expand_prototype.h"
#include "engine/template_context.h"
#include "files/add_files.h"
#include "files/extension_filter.h"
#include "files/file_facts.h"
#include "platform/folder_texts.h"
#include "platform/index_table.h"
#include "rename/find_replace.h"
#include "rename/planner.h"
#include "rename/preview.h"

class JobRows {
public:
    struct Naming {
        std::string prototype;       // cleaned
        ExtensionSet filter;         // extensions whose files are left out
        NameReplacer* replacer = nullptr;  // --find and --replace, if given
        FileFactsSource* facts = nullptr;  // what the file tags read
    };

    JobRows(Planner& planner, Naming naming);

    // Adds `path` when it names a regular file not listed yet; false when it
    // is not a regular file.
    bool AddFile(const std::string& path);
    // Adds the files of `folder` (ending with "/"), or of its whole tree;
    // folders below it that cannot be listed go into `unreadable`.
    void AddFolder(const std::string& folder, bool recursive,
                   std::vector<UnreadableFolder>* unreadable);
    // Ends the naming pass (the file tags' readers may let go).
    void Finish();

    // The folder of a row as it was given.
    std::string_view Folder(std::size_t row) const { return folders_.Text(folderOfRow_[row]); }
    // The first row whose prototype could not be evaluated (-1: none), and
    // the tag that failed as the prototype writes it.
    int FirstFailedRow() const { return failures_.firstFailedRow; }
    const std::string& FirstFailedTag() const { return failures_.firstFailedTag; }

private:
    void BeginSource();
    void Add(std::string_view folder, std::string_view name);
    std::uint32_t IndexPath(std::uint32_t row, std::uint32_t folder, std::string_view name);
    void Reserve(std::size_t rows);

    Planner& planner_;
    Naming naming_;
    CompiledPrototype prototype_;
    TemplateContext context_;
    FolderTexts folders_;
    std::vector<std::uint32_t> folderOfRow_;
    int sources_ = 0;   // files and folders given so far
    IndexTable paths_;  // the rows by path, once a second source may list one again
    PreviewOutcome failures_;  // the rows whose tags failed
};
