// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes to ParseJobRecord, as a damaged or forged record would
// reach it. A record it accepts must hold only what the executor can act on
// safely (names that are one path component, absolute folders, indexes in
// range), and the plan it reads must be written out and read back the same.
//
// Half of the inputs are sealed first, as a forger would: the plan's check
// and each added line's check are made to match, so that the fuzzer reaches
// what the reader checks beyond them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rename/job_record.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The text with the last field of its "plan" line and of every line after
// it replaced by the check the reader expects there.
std::string Sealed(std::string_view text) {
    std::string sealed;
    bool planSeen = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        const std::size_t space = line.rfind(' ');
        char check[17];
        if (!planSeen && line.starts_with("plan ") && space != std::string::npos) {
            std::snprintf(check, sizeof check, "%016llx",
                          static_cast<unsigned long long>(PlanCheck(sealed)));
            line = line.substr(0, space + 1) + check;
            planSeen = true;
        } else if (planSeen && space != std::string::npos) {
            std::snprintf(check, sizeof check, "%08x",
                          static_cast<unsigned>(LineCheck(std::string_view(line).substr(0, space))));
            line = line.substr(0, space + 1) + check;
        }
        sealed += line;
        if (end < text.size()) sealed += '\n';
        start = end + 1;
    }
    return sealed;
}

void CheckSafe(const RecordedJob& job) {
    const Plan& plan = job.plan;
    Require(job.failed.size() == plan.rows.size());
    for (const PlanRow& row : plan.rows) {
        Require(row.folder < plan.folders.size());
        Require(row.target < static_cast<std::int64_t>(plan.targets.size()));
        if (RowPlanFails(row.status)) continue;
        Require(IsComponent(row.oldName) && IsComponent(row.newName));
    }
    for (const std::uint32_t index : plan.order) {
        Require(index < plan.rows.size());
        const PlanRow& row = plan.rows[index];
        Require(RowPlanMoves(row.status));
        Require(plan.folders[row.folder].usable);
        Require(plan.folders[row.folder].path.starts_with('/'));
        Require(TemporaryShaped(row.temporaryName.view()));
        if (row.target >= 0) {
            const PlanTarget& target = plan.targets[static_cast<std::size_t>(row.target)];
            Require(IsComponent(target.name));
            Require(TemporaryShaped(target.asideName.view()));
        }
    }
    for (const RecordedJob::Placed& placed : job.placed) {
        Require(placed.row < plan.rows.size());
        Require(IsComponent(placed.name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses whether the rest is sealed ("s" seals it).
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string sealed = data[0] & 1 ? Sealed(input) : std::string(input);
    const std::string_view text = sealed;
    RecordedJob job;
    if (!ParseJobRecord(text, job)) return 0;
    CheckSafe(job);

    // The plan alone (up to its "plan" line), written out again, reads back
    // as the same plan.
    const std::size_t planLine = text.find("\nplan ");
    Require(planLine != std::string_view::npos);
    const std::size_t planEnd = text.find('\n', planLine + 1);
    RecordedJob planOnly;
    Require(ParseJobRecord(text.substr(0, planEnd + 1), planOnly));
    RecordedJob again;
    Require(ParseJobRecord(RecordText(planOnly.plan), again));
    Require(again.plan == planOnly.plan);
    return 0;
}
