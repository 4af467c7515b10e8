// SPDX-License-Identifier: GPL-3.0-or-later
// The plan's statuses worked out in the background: the same statuses the
// job's own plan gives, the latest request only, and the count line.
#include "rename/plan_status.h"

#include <gtest/gtest.h>

#include "rename/rename_fixture.h"
#include "rename/rename_job.h"

namespace {

PlanInput RowsOf(const RenameFixture& fixture, std::string_view firstNewName = {}) {
    PlanInput rows;
    for (int row = 0; row < fixture.list.GetItemCount(); ++row) {
        const std::string& newName = fixture.list.GetItemText(row, kNewColumn);
        rows.Add(fixture.list.GetItemText(row, kFolderColumn), fixture.Old(row),
                 row == 0 && !firstNewName.empty() ? firstNewName : std::string_view(newName),
                 false);
    }
    return rows;
}

TEST(BackgroundPlanner, GivesTheJobsOwnStatusesForTheLatestRequest) {
    RenameFixture fixture;
    // Rows 0 and 1 swap names, rows 2 and 3 both want "dup" so row 3 fails as a duplicate, row 4
    // lands on the existing "t", and row 5 keeps its name.
    fixture.ListRenames({{"a", "b"}, {"b", "a"}, {"c", "dup"}, {"d", "dup"}, {"e", "t"}, {"k", "k"}});
    fixture.Create("t", "theirs");
    BackgroundPlanner planner;
    // Generation 1 has row 0 renamed to "zzz", so its statuses differ from the list's. Generation
    // 2 matches the list, so a result equal to PlanList's can only come from the latest request.
    planner.Request(RowsOf(fixture, "zzz"), 1);
    planner.Request(RowsOf(fixture), 2);
    planner.Wait();
    PlanStatuses statuses;
    ASSERT_TRUE(planner.Take(statuses));
    EXPECT_EQ(statuses.generation, 2u);
    const Plan plan = PlanList(fixture.list);
    ASSERT_EQ(statuses.rows.size(), plan.rows.size());
    for (std::size_t i = 0; i < plan.rows.size(); ++i) EXPECT_EQ(statuses.rows[i], plan.rows[i].status);
    EXPECT_EQ(statuses.rows[3], RowPlan::FailsDuplicate);
    EXPECT_EQ(statuses.rows[4], RowPlan::DestroysExisting);
    // The counts follow from those rows: a, b, c and e are renamed, k is unchanged, d fails, and
    // "t" is destroyed, which reads in the singular.
    EXPECT_EQ(SummaryText(statuses.summary),
              "4 to rename, 1 unchanged, 1 will fail, 1 existing file will be destroyed");
    // Take hands out a result only once; a second call finds nothing and returns false.
    EXPECT_FALSE(planner.Take(statuses)) << "a result is taken once";

    planner.Request(RowsOf(fixture), 3);
    // Cancel right after Request drops generation 3, so the Wait that follows leaves nothing to
    // take.
    planner.Cancel();
    planner.Wait();
    EXPECT_FALSE(planner.Take(statuses)) << "a cancelled request gives nothing";
}

TEST(PlanSummary, CountsInWords) {
    // The braces give the counts in the order the text shows them: rename, unchanged, fail,
    // destroyed. Both zero and two existing files read in the plural.
    EXPECT_EQ(SummaryText({3, 0, 2, 0}),
              "3 to rename, 0 unchanged, 2 will fail, 0 existing files will be destroyed");
    EXPECT_EQ(SummaryText({1, 1, 1, 2}),
              "1 to rename, 1 unchanged, 1 will fail, 2 existing files will be destroyed");
}

}  // namespace
