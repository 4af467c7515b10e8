// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/plan_output.h"

#include <algorithm>
#include <cstring>

#include "cli/column_widths.h"
#include "engine/text_utils.h"

namespace {

constexpr const char* kHex = "0123456789abcdef";

// Appends two lowercase hex digits, high nibble first: 0x1b appends "1b" and 0xe9 appends "e9".
void AppendHexByte(std::string& out, unsigned char c) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The name columns in the order that widths and the cells use them: new name, old name, folder.
constexpr std::size_t kNameColumns = 3;
// The table and the JSON are handed on in pieces of about this size.
constexpr std::size_t kPiece = 64 * 1024;
// These spaces follow each name column; the status column comes last and gets none.
constexpr std::size_t kColumnGap = 2;
// "New name" and "Old name" stay whole, however narrow the terminal.
constexpr std::size_t kNarrowestColumn = 8;

// A cell of the table: the name itself when it shows as it is, else its
// escape, shortened when it is wider than its column.
struct Cell {
    // Views either the caller's name, on the fast path, so that name must outlive the cell, or
    // this cell's own shown string.
    std::string_view text;
    std::string shown;
    std::size_t columns = 0;

    Cell(std::string_view name, std::size_t width) {
        // Printable ASCII without a backslash that fits is used as it is, with one column per
        // byte. A plain name wider than the column falls through and is shortened below.
        if (ShownAsItIs(name) && name.size() <= width) {
            text = name;
            columns = name.size();
            return;
        }
        // The escaped form is what is measured against the width; for example, a tab counts 2
        // columns for its two-character escape.
        columns = TerminalColumns(name);
        if (columns <= width) {
            shown = EscapedForTerminal(name);
        } else {
            ShownText fitted = ShortenedForTerminal(name, width);
            shown = std::move(fitted.text);
            columns = fitted.columns;
        }
        text = shown;
    }
};

// Pads to the column width plus the gap. A cell wider than its column gets only the gap, because
// min stops the subtraction from wrapping. For example, width 10 and 7 columns give 3 + 2 = 5
// spaces.
void AppendPadded(std::string& out, const Cell& cell, std::size_t width) {
    out += cell.text;
    out.append(width - std::min(width, cell.columns) + kColumnGap, ' ');
}

}  // namespace

// A name that is not valid UTF-8 becomes an object of its bytes in hex, so that any byte sequence
// can be given back. For example, the lone byte 0xE9 gives {"hex": "e9"}.
std::string JsonName(std::string_view name) {
    std::string out;
    if (!IsValidUtf8(name)) {
        out.append("{\"hex\": \"");
        for (unsigned char c : name) AppendHexByte(out, c);
        return out + "\"}";
    }
    out.push_back('"');
    for (unsigned char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            AppendHexByte(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Makes two passes over the rows: the first measures every name and status, and the second writes.
// rowAt is therefore called twice for each row and must give the same row both times. The heading
// is measured too, so no column is narrower than its title.
void WritePlanTable(std::size_t rows, const PlanRowAt& rowAt, std::size_t width,
                    const TextSink& sink) {
    const PlannedRow heading{"Folder", "Old name", "New name", RowPlan::Renames};
    std::vector<std::size_t> widths(kNameColumns, 0);
    std::size_t statusWidth = std::string_view("Status").size();
    const auto measure = [&](const PlannedRow& row) {
        const std::string_view names[kNameColumns] = {row.newName, row.oldName, row.folder};
        for (std::size_t i = 0; i < kNameColumns; ++i)
            widths[i] = std::max(widths[i], TerminalColumns(names[i]));
        statusWidth = std::max(statusWidth, std::strlen(RowPlanText(row.status)));
    };
    measure(heading);
    for (std::size_t i = 0; i < rows; ++i) measure(rowAt(i));
    // Only a known width narrows the columns, and the status column and the three gaps are taken
    // off first. For example, width 80 with a 7-column status leaves 80 - (7 + 6) = 67 for the
    // names; a width below that fixed part leaves 0.
    if (width != 0) {
        const std::size_t fixed = statusWidth + kNameColumns * kColumnGap;
        widths = FittedWidths(widths, width > fixed ? width - fixed : 0, kNarrowestColumn);
    }
    // Text goes to sink once it reaches kPiece, so at most about one piece plus one row is held.
    std::string out;
    const auto appendRow = [&](const PlannedRow& row, const char* status) {
        AppendPadded(out, Cell(row.newName, widths[0]), widths[0]);
        AppendPadded(out, Cell(row.oldName, widths[1]), widths[1]);
        AppendPadded(out, Cell(row.folder, widths[2]), widths[2]);
        out += status;
        out += '\n';
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    };
    appendRow(heading, "Status");
    for (std::size_t i = 0; i < rows; ++i) {
        const PlannedRow row = rowAt(i);
        appendRow(row, RowPlanText(row.status));
    }
    // Sends whatever is left; this can be empty when the last row has just filled a piece.
    sink(out);
}

// Gathers the pieces into one string, for callers that hold the plan as a vector.
std::string PlanTable(const std::vector<PlannedRow>& plan, std::size_t width) {
    std::string text;
    WritePlanTable(
        plan.size(), [&](std::size_t row) { return plan[row]; }, width,
        [&](std::string_view piece) { text += piece; });
    return text;
}

// Writes one object per line, with a comma before each newline after the first, so no rows give
// "[]".
void WritePlanJson(std::size_t rows, const PlanRowAt& rowAt, const TextSink& sink) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows; ++i) {
        const PlannedRow row = rowAt(i);
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"new\": ";
        out += JsonName(row.newName);
        out += ", \"old\": ";
        out += JsonName(row.oldName);
        out += ", \"folder\": ";
        out += JsonName(row.folder);
        out += ", \"status\": \"";
        out += RowPlanText(row.status);
        out += '"';
        // The outcome is empty before the job, so a planning run writes no outcome key.
        if (!row.outcome.empty()) {
            out += ", \"outcome\": ";
            out += JsonName(row.outcome);
        }
        out += '}';
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    }
    // The closing bracket gets its own line only after at least one row.
    out += rows == 0 ? "]\n" : "\n]\n";
    sink(out);
}

std::string PlanJson(const std::vector<PlannedRow>& plan) {
    std::string text;
    WritePlanJson(
        plan.size(), [&](std::size_t row) { return plan[row]; },
        [&](std::string_view piece) { text += piece; });
    return text;
}
