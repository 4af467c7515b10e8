// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/regex_replace.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>

namespace {

// Backtracking frames and their memory, beside the step limit: enough for
// any sensible pattern on a name of a few thousand bytes.
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 32 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 512 * 1024;

std::string ErrorMessage(int code) {
    std::array<PCRE2_UCHAR, 256> buffer{};
    if (pcre2_get_error_message(code, buffer.data(), buffer.size()) < 0) return "unknown error";
    return reinterpret_cast<const char*>(buffer.data());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

struct RegexReplace::Pcre {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    ~Pcre() {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

RegexReplace::RegexReplace(std::string_view pattern, std::string_view replacement, bool matchCase)
    : pcre_(std::make_unique<Pcre>()) {
    if (Compile(pattern, matchCase)) ReadReplacement(replacement);
}

RegexReplace::~RegexReplace() = default;

bool RegexReplace::Compile(std::string_view pattern, bool matchCase) {
    // \C matches one byte and could leave half a character in a name.
    std::uint32_t options =
        PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
    if (!matchCase) options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                options, &errorCode, &errorOffset, nullptr);
    if (pcre_->code == nullptr) {
        error_ = "The regular expression is not valid: " + ErrorMessage(errorCode) + " at offset " +
                 std::to_string(errorOffset) + ".";
        return false;
    }
    pcre_->match = pcre2_match_data_create_from_pattern(pcre_->code, nullptr);
    pcre_->context = pcre2_match_context_create(nullptr);
    if (pcre_->match == nullptr || pcre_->context == nullptr) {
        error_ = "There is not enough memory for the regular expression.";
        return false;
    }
    pcre2_set_match_limit(pcre_->context, kMatchLimit);
    pcre2_set_depth_limit(pcre_->context, kDepthLimit);
    pcre2_set_heap_limit(pcre_->context, kHeapLimitKiB);
    // Where the machine has no compiler to native code, the interpreter runs.
    if (pcre2_jit_compile(pcre_->code, PCRE2_JIT_COMPLETE) == 0) {
        pcre_->jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (pcre_->jitStack != nullptr)
            pcre2_jit_stack_assign(pcre_->context, nullptr, pcre_->jitStack);
    }
    return true;
}

bool RegexReplace::ReadReplacement(std::string_view replacement) {
    std::string literal;
    const auto endLiteral = [&] {
        if (!literal.empty()) replacement_.emplace_back(std::move(literal));
        literal.clear();
    };
    std::size_t at = 0;
    while (at < replacement.size()) {
        const char c = replacement[at];
        const char next = at + 1 < replacement.size() ? replacement[at + 1] : '\0';
        if (c != '$' || (next != '$' && next != '{' && !IsDigit(next))) {
            // A dollar sign that starts no reference stands for itself.
            literal += c;
            ++at;
        } else if (next == '$') {
            literal += '$';
            at += 2;
        } else if (IsDigit(next)) {
            endLiteral();
            if (!AddGroupReference(replacement.substr(at + 1, 1), replacement.substr(at, 2)))
                return false;
            at += 2;
        } else {
            const std::size_t close = replacement.find('}', at + 2);
            if (close == std::string_view::npos) {
                error_ = "The replacement's \"${\" has no closing \"}\".";
                return false;
            }
            endLiteral();
            if (!AddGroupReference(replacement.substr(at + 2, close - at - 2),
                                   replacement.substr(at, close + 1 - at)))
                return false;
            at = close + 1;
        }
    }
    endLiteral();
    return true;
}

// `reference` is a group's number or name; `written` is how the replacement spells it.
bool RegexReplace::AddGroupReference(std::string_view reference, std::string_view written) {
    const auto fail = [&] {
        error_ = "The replacement refers to \"" + std::string(written) +
                 "\", but the regular expression has no such group.";
        return false;
    };
    if (reference.empty()) return fail();
    Group group;
    if (IsDigit(reference.front())) {
        std::uint32_t groups = 0;
        pcre2_pattern_info(pcre_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
        unsigned number = 0;
        for (char c : reference) {
            if (!IsDigit(c) || number > groups) return fail();
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        if (number > groups) return fail();
        group.numbers.push_back(number);
    } else {
        const std::string name(reference);
        PCRE2_SPTR first = nullptr;
        PCRE2_SPTR last = nullptr;
        const int entrySize = pcre2_substring_nametable_scan(
            pcre_->code, reinterpret_cast<PCRE2_SPTR>(name.c_str()), &first, &last);
        if (entrySize <= 0) return fail();
        // Each entry of the name table starts with its group's number, high byte first.
        for (PCRE2_SPTR entry = first; entry <= last; entry += entrySize)
            group.numbers.push_back(static_cast<unsigned>(entry[0] << 8 | entry[1]));
    }
    replacement_.emplace_back(std::move(group));
    return true;
}

void RegexReplace::AppendReplacement(std::string& out, std::string_view name) const {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pcre_->match);
    for (const Piece& piece : replacement_) {
        if (const auto* literal = std::get_if<std::string>(&piece)) {
            out += *literal;
            continue;
        }
        // A group that took no part in the match gives nothing.
        for (unsigned number : std::get<Group>(piece).numbers) {
            const PCRE2_SIZE start = ovector[2 * number];
            const PCRE2_SIZE end = ovector[2 * number + 1];
            if (start == PCRE2_UNSET || end < start) continue;
            out += name.substr(start, end - start);
            break;
        }
    }
}

RegexReplace::Outcome RegexReplace::Apply(std::string& name, std::size_t limit) const {
    if (!error_.empty()) return Outcome::Unchanged;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(name.data());
    std::string result;
    bool matched = false;
    PCRE2_SIZE copied = 0;  // bytes of the name passed on to the result
    PCRE2_SIZE start = 0;
    std::uint32_t options = 0;
    for (;;) {
        const int found = pcre2_match(pcre_->code, subject, name.size(), start, options,
                                      pcre_->match, pcre_->context);
        if (found == PCRE2_ERROR_NOMATCH) break;
        // Out of steps, depth, memory or stack: the name stays as it was.
        if (found < 0) return Outcome::TooComplex;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pcre_->match);
        const PCRE2_SIZE matchStart = ovector[0];
        const PCRE2_SIZE matchEnd = ovector[1];
        // \K can report a match that ends before it starts or starts inside
        // the text already replaced; such a match replaces nothing sensible.
        if (matchStart > matchEnd || matchStart < copied) return Outcome::TooComplex;
        matched = true;
        result.append(name, copied, matchStart - copied);
        AppendReplacement(result, name);
        copied = matchEnd;
        if (result.size() > limit) return Outcome::TooLong;
        start = matchEnd;
        // After an empty match, the next one must not be empty at the same
        // place: the search moves on by a character instead of looping.
        options = matchStart == matchEnd ? PCRE2_NOTEMPTY_ATSTART : 0;
        if (matchStart == matchEnd && matchEnd == name.size()) break;
    }
    if (!matched) return Outcome::Unchanged;
    result.append(name, copied);
    if (result.size() > limit) return Outcome::TooLong;
    name = std::move(result);
    return Outcome::Replaced;
}
