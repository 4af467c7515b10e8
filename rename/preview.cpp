// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/preview.h"

#include <algorithm>
#include <optional>

#include "engine/expand_prototype.h"
#include "engine/path_names.h"
#include "engine/text_utils.h"
#include "files/file_list.h"
#include "platform/wait_cursor.h"

namespace {

// A row's facts, asked of the source only when a tag first needs them, so
// that a prototype without file tags costs nothing more.
class LazyFacts final : public FileFacts {
public:
    // Keeps only views of the folder and the name, so both strings must outlive the object;
    // PreviewRowName's copy dies before that function returns.
    LazyFacts(FileFactsSource& source, std::string_view folder, std::string_view name)
        : source_(source), folder_(folder), name_(name) {}
    bool ModificationTime(std::tm& local) override { return Facts().ModificationTime(local); }
    bool BirthTime(std::tm& local) override { return Facts().BirthTime(local); }
    const PhotoFacts* Photo() override { return Facts().Photo(); }
    const AudioFacts* Audio() override { return Facts().Audio(); }

private:
    // The first tag that asks fetches the row's facts from the source; every later question on the
    // same row reuses that object.
    FileFacts& Facts() {
        if (facts_ == nullptr) facts_ = source_.FactsOf(folder_, name_);
        return *facts_;
    }
    FileFactsSource& source_;
    std::string_view folder_;
    std::string_view name_;
    std::unique_ptr<FileFacts> facts_;
};

}  // namespace

PreviewRow PreviewRowName(const CompiledPrototype& prototype, TemplateContext& context,
                          std::string_view folder, std::string_view oldName,
                          FileFactsSource* facts) {
    // Built only when a source exists; otherwise Expand gets nullptr, and any file tag reports
    // failure.
    std::optional<LazyFacts> fileFacts;
    if (facts != nullptr) fileFacts.emplace(*facts, folder, oldName);
    ExpansionReport report;
    PreviewRow row;
    row.name = prototype.Expand(context, oldName, fileFacts ? &*fileFacts : nullptr, &report);
    // Cuts the name to the prefix that WithoutTrailingDotsAndBlanks keeps, so "photo. ." becomes
    // "photo".
    row.name.resize(WithoutTrailingDotsAndBlanks(row.name).size());
    row.tagFailed = report.failed;
    row.failedTag = std::move(report.failedTag);
    return row;
}

void PreviewOutcome::Reset(int rows) {
    // A negative count gives an empty vector, and every row starts as not failed.
    tagFailed.assign(static_cast<std::size_t>(std::max(rows, 0)), false);
    firstFailedRow = -1;
    firstFailedTag.clear();
}

void PreviewOutcome::Note(int row, const PreviewRow& result) {
    if (row < 0 || !result.tagFailed) return;
    // A row beyond the size given to Reset is still recorded, by growing the vector.
    if (static_cast<std::size_t>(row) >= tagFailed.size())
        tagFailed.resize(static_cast<std::size_t>(row) + 1, false);
    tagFailed[static_cast<std::size_t>(row)] = true;
    // Keeps the smallest failed row, so the reported tag is the topmost one whatever the order of
    // the calls: noting row 7 and then row 3 leaves row 3 and its tag.
    if (firstFailedRow < 0 || row < firstFailedRow) {
        firstFailedRow = row;
        firstFailedTag = result.failedTag;
    }
}

PreviewOutcome PreviewNames(CListCtrl& list, std::string_view prototype, FileFactsSource* facts) {
    const CListCtrl::Batch batch(list);
    const CompiledPrototype compiled(prototype);
    // One context for the whole pass, so counters advance row by row from the top.
    TemplateContext context;
    PreviewOutcome outcome;
    outcome.Reset(list.GetItemCount());
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const PreviewRow result =
            PreviewRowName(compiled, context, list.GetItemText(row, kFolderColumn),
                           list.GetItemText(row, kOldColumn), facts);
        list.SetItemText(row, kNewColumn, result.name);
        outcome.Note(row, result);
    }
    // Called once, after the last row, and only when a source was given.
    if (facts != nullptr) facts->PassEnded();
    return outcome;
}

std::string PrepareRefresh(RefreshTargets targets) {
    const std::string prototype = CleanedName(targets.prototype.GetWindowText());
    targets.prototype.SetWindowText(prototype);
    ApplyFilter(targets.list, targets.filter, targets.filterState);
    // An empty list after filtering has nothing left for the source's readings to serve.
    if (targets.list.GetItemCount() == 0 && targets.facts != nullptr) targets.facts->Forget();
    return prototype;
}

void RefreshList(RefreshTargets targets) {
    const CWaitCursor wait;
    const std::string prototype = PrepareRefresh(targets);
    PreviewOutcome outcome = PreviewNames(targets.list, prototype, targets.facts);
    // Without a destination, the outcome is dropped.
    if (targets.outcome != nullptr) *targets.outcome = std::move(outcome);
}
