// SPDX-License-Identifier: GPL-3.0-or-later
// Expands a prototype (a name template with tags between "${" and "}") for
// one old file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/file_facts.h"
#include "engine/tag_result.h"
#include "engine/template_context.h"
#include "engine/text_utils.h"

// Stands in the new name wherever a tag cannot be evaluated.
inline constexpr std::string_view kErrorMarker = "${error}";

// An expanded name stops growing past this many bytes (well above what a
// cell holds) and is cut there between characters.
inline constexpr std::size_t kMaxExpandedName = 16 * 1024;

// What an expansion learnt besides the name: whether some tag could not be
// evaluated (and so stands as the error marker), and the first such tag as
// the prototype writes it, such as "${exif;date;%Y}".
struct ExpansionReport {
    bool failed = false;
    std::string failedTag;
};

// Replaces every tag of `prototype`, left to right; text outside tags is
// copied. What a tag produced is never searched for further tags. The file
// tags read `facts` (without them they cannot be evaluated).
std::string ExpandPrototype(std::string_view prototype, TemplateContext& context,
                            std::string_view oldName, FileFacts* facts = nullptr,
                            ExpansionReport* report = nullptr);

// Whether any tag of `prototype` reads the file itself ("mtime", "btime",
// "exif", "tag"), so that expanding it costs file system work.
bool ReadsFileFacts(std::string_view prototype);

// What a tag is evaluated for: the row's old name and its file.
struct TagSubject {
    std::string_view oldName;
    FileFacts* facts = nullptr;
};

// The text of one tag, given with its "${" and "}", or nothing when it
// cannot be evaluated.
TagResult EvaluateTag(TemplateContext& context, std::string_view tag, const TagSubject& subject);

// The text that replaces one tag: EvaluateTag's text or the error marker.
std::string ExpandTag(TemplateContext& context, std::string_view tag, std::string_view oldName);

// One row of the dispatch table: a tag name and the evaluator it selects.
// The tokens still hold the tag name at position 0.
struct TagRow {
    std::string_view name;
    TagResult (*evaluate)(TemplateContext& context, const Tokens& tokens,
                          const TagSubject& subject);
    bool readsFile = false;
};

// A prototype taken apart once, to expand it for many names: its texts and
// its tags, each tag's tokens split and its evaluator found. Expand gives
// exactly what ExpandPrototype gives.
class CompiledPrototype {
public:
    explicit CompiledPrototype(std::string_view prototype);

    std::string Expand(TemplateContext& context, std::string_view oldName,
                       FileFacts* facts = nullptr, ExpansionReport* report = nullptr) const;

private:
    struct Piece {
        std::string text;      // copied before the tag
        std::string tag;       // as the prototype writes it, "${...}"
        Tokens tokens;         // the tag's tokens, the tag's name first
        const TagRow* row = nullptr;  // none: the tag cannot be evaluated
    };
    std::vector<Piece> pieces_;
    std::string tail_;  // copied after the last tag
};
