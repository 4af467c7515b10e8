// SPDX-License-Identifier: GPL-3.0-or-later
// How quorvel-cli shows a plan: a table for people, JSON for programs. Names
// are bytes; both forms show every name exactly and without ambiguity (the
// table shortens a name only for a terminal too narrow for it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/terminal_text.h"
#include "rename/plan.h"

// A row as the plan shows it; after the job, with what became of it.
struct PlannedRow {
    std::string_view folder;
    std::string_view oldName;
    std::string_view newName;
    RowPlan status = RowPlan::Renames;
    std::string outcome = {};  // empty before the job
};

// The rows, asked for one at a time, and where the text goes as it is made:
// a plan of a million rows is never held whole as text.
using PlanRowAt = std::function<PlannedRow(std::size_t row)>;
using TextSink = std::function<void(std::string_view text)>;

// A name for JSON: a string when the name is valid UTF-8 (control characters
// as \\u escapes), otherwise {"hex": "<its bytes in hex>"}.
std::string JsonName(std::string_view name);

// The plan as a table with the columns New name, Old name, Folder, Status,
// each name column as wide as its widest name shows on a terminal. With a
// `width` (a terminal's), the name columns are narrowed so that lines fit it,
// and names too long for their column are shortened in the middle; width 0
// shows every name whole.
std::string PlanTable(const std::vector<PlannedRow>& plan, std::size_t width = 0);
void WritePlanTable(std::size_t rows, const PlanRowAt& rowAt, std::size_t width,
                    const TextSink& sink);

// The plan as a JSON array of objects {"new", "old", "folder", "status"},
// with "outcome" where a row has one.
std::string PlanJson(const std::vector<PlannedRow>& plan);
void WritePlanJson(std::size_t rows, const PlanRowAt& rowAt, const TextSink& sink);
