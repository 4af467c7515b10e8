// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/expand_prototype.h"

#include <array>

#include "engine/counter_tag.h"
#include "engine/file_tags.h"
#include "engine/name_tags.h"
#include "engine/path_names.h"
#include "engine/time_tag.h"

namespace {

// Maps tag names to their evaluators. The rows marked true read the file, and these are what
// ReadsFileFacts looks for. mtime and btime share one evaluator, which receives the tokens with
// the tag name still first.
constexpr std::array<TagRow, 8> kTagTable{{
    {"i",
     [](TemplateContext& context, const Tokens& tokens, const TagSubject&) -> TagResult {
         return ExpandCounterTag(context, tokens);
     }},
    {"ext",
     [](TemplateContext&, const Tokens& tokens, const TagSubject& subject) {
         return ExpandExtTag(tokens, ExtensionOfFileName(subject.oldName));
     }},
    {"id",
     [](TemplateContext&, const Tokens& tokens, const TagSubject& subject) {
         return ExpandIdTag(tokens, IdOfFileName(subject.oldName));
     }},
    {"tm", [](TemplateContext&, const Tokens& tokens,
              const TagSubject&) { return ExpandTimeTag(tokens); }},
    {"mtime",
     [](TemplateContext&, const Tokens& tokens, const TagSubject& subject) {
         return ExpandFileTimeTag(tokens, subject.facts);
     },
     true},
    {"btime",
     [](TemplateContext&, const Tokens& tokens, const TagSubject& subject) {
         return ExpandFileTimeTag(tokens, subject.facts);
     },
     true},
    {"exif",
     [](TemplateContext&, const Tokens& tokens, const TagSubject& subject) {
         return ExpandExifTag(tokens, subject.facts);
     },
     true},
    {"tag",
     [](TemplateContext&, const Tokens& tokens, const TagSubject& subject) {
         return ExpandAudioTag(tokens, subject.facts);
     },
     true},
}};

constexpr std::string_view kTagOpen = "${";
constexpr char kTagClose = '}';

// Calls `each` with every tag of `prototype`, left to right, as the
// expansion finds them.
template <typename Each>
void ForEachTag(std::string_view prototype, Each each) {
    // Tags do not nest. A tag runs from "${" to the first "}" after it, and the search resumes
    // past that "}". An unclosed "${" ends the search and stays as text, so "a${i}b${x" has one
    // tag followed by the text "b${x".
    std::size_t open = prototype.find(kTagOpen);
    while (open != std::string_view::npos) {
        const std::size_t close = prototype.find(kTagClose, open + kTagOpen.size());
        if (close == std::string_view::npos) return;
        each(open, close);
        open = prototype.find(kTagOpen, close + 1);
    }
}

// The row of the tag's name, or nullptr.
const TagRow* RowOf(std::string_view name) {
    // A linear search over the eight rows; names must match exactly.
    for (const TagRow& row : kTagTable) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

TagResult EvaluateTag(TemplateContext& context, std::string_view tag, const TagSubject& subject) {
    // The shortest accepted tag is "${}", three bytes long. Anything that does not start with "${"
    // and end with "}" fails.
    if (tag.size() < kTagOpen.size() + 1 || !tag.starts_with(kTagOpen) || tag.back() != kTagClose)
        return std::nullopt;
    const std::string_view body = tag.substr(kTagOpen.size(), tag.size() - kTagOpen.size() - 1);

    // No evaluator expands tags itself, so one token buffer per thread serves
    // every tag and a pass over many rows does not allocate a list per tag.
    thread_local Tokens tokens;
    // A failed split means the tag cannot be evaluated; after a successful split, tokens[0] holds
    // the tag name.
    if (!SplitTokens(body, ';', tokens)) return std::nullopt;
    const TagRow* row = RowOf(tokens[0]);
    if (row == nullptr) return std::nullopt;
    return row->evaluate(context, tokens, subject);
}

std::string ExpandTag(TemplateContext& context, std::string_view tag, std::string_view oldName) {
    // The subject carries the old name and no file facts.
    TagResult value = EvaluateTag(context, tag, {oldName, nullptr});
    return value ? std::move(*value) : std::string(kErrorMarker);
}

std::string ExpandPrototype(std::string_view prototype, TemplateContext& context,
                            std::string_view oldName, FileFacts* facts, ExpansionReport* report) {
    // Compiles the prototype for this one call only. For many names, a CompiledPrototype kept
    // across them saves splitting the tags each time.
    return CompiledPrototype(prototype).Expand(context, oldName, facts, report);
}

CompiledPrototype::CompiledPrototype(std::string_view prototype) {
    std::size_t copied = 0;
    // Each tag becomes a piece holding the text since the previous tag, the tag itself and its
    // tokens.
    ForEachTag(prototype, [&](std::size_t open, std::size_t close) {
        Piece& piece = pieces_.emplace_back();
        piece.text = prototype.substr(copied, open - copied);
        piece.tag = prototype.substr(open, close - open + 1);
        const std::string_view body =
            prototype.substr(open + kTagOpen.size(), close - open - kTagOpen.size());
        // A tag whose body will not split, or whose name is unknown, keeps a null row and expands
        // to the error marker.
        if (SplitTokens(body, ';', piece.tokens)) piece.row = RowOf(piece.tokens[0]);
        copied = close + 1;
    });
    // Holds everything after the last closed tag, including any unclosed "${".
    tail_ = prototype.substr(copied);
}

std::string CompiledPrototype::Expand(TemplateContext& context, std::string_view oldName,
                                      FileFacts* facts, ExpansionReport* report) const {
    std::string result;
    // The reserve is only an estimate: the tail, the old name and 16 bytes per tag.
    result.reserve(tail_.size() + oldName.size() + 16 * pieces_.size());
    const TagSubject subject{oldName, facts};
    for (const Piece& piece : pieces_) {
        // Every tag is still evaluated, so that counters advance as usual.
        const TagResult value =
            piece.row != nullptr ? piece.row->evaluate(context, piece.tokens, subject) : std::nullopt;
        // Only the first failing tag is recorded; later failures leave it as it is.
        if (!value && report != nullptr && !report->failed) {
            report->failed = true;
            report->failedTag = piece.tag;
        }
        // Once the name is past kMaxExpandedName nothing more is appended, though tags are still
        // evaluated. The last append can overshoot the limit, and the cut below trims it.
        if (result.size() <= kMaxExpandedName) {
            result += piece.text;
            result += value ? std::string_view(*value) : kErrorMarker;
        }
    }
    if (result.size() <= kMaxExpandedName) result += tail_;
    // Trims the name to the prefix that CutBetweenCharacters gives, so no character is split at
    // the cut.
    if (result.size() > kMaxExpandedName)
        result.resize(CutBetweenCharacters(result, kMaxExpandedName).size());
    return result;
}

bool ReadsFileFacts(std::string_view prototype) {
    bool reads = false;
    Tokens tokens;
    // Uses the same tag search as the compiler and one token buffer for every tag. Once a file tag
    // has been found, the remaining tags are skipped.
    ForEachTag(prototype, [&](std::size_t open, std::size_t close) {
        const std::string_view body =
            prototype.substr(open + kTagOpen.size(), close - open - kTagOpen.size());
        if (reads || !SplitTokens(body, ';', tokens)) return;
        const TagRow* row = RowOf(tokens[0]);
        reads = row != nullptr && row->readsFile;
    });
    return reads;
}
