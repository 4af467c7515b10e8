// SPDX-License-Identifier: GPL-3.0-or-later
// The plan in the window: after each change the rows that would fail or
// destroy a file are marked as the job's own planner says, with the reason as
// their tooltip and a line that counts the rows; a plan of rows that changed
// meanwhile is never shown; after a job, the rows that failed are marked with
// the reason the job gave.
#include "ui/plan_marks.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "files/file_list.h"
#include "platform/file_ops.h"
#include "rename/plan_status.h"
#include "rename/rename_command.h"
#include "rename/rename_job.h"
#include "rename/replace_dlg.h"
#include "support/dialog_answers.h"
#include "support/gated_facts.h"
#include "support/open_main_window.h"
#include "support/settings_folders.h"
#include "support/temp_folder.h"
#include "ui/main_dlg.h"
#include "ui/preview_filler.h"

namespace {

class PlanMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", state_.Path().c_str(), 1);
        ASSERT_TRUE(OpenMainWindow(app_, dialog_));
    }
    void TearDown() override {
        gate_.Open();
        // The planner's thread goes through the file operations too.
        Marks().WaitForPlanner();
        SetFileOpHook({});
    }

    // Lists the files of the folder and previews them with `prototype`.
    void ListFolder(const std::string& prototype) {
        dialog_.Prototype().SetWindowText(prototype);
        dialog_.AddFolder(folder_.Path());
    }
    void Refresh(const std::string& prototype) {
        dialog_.Prototype().SetWindowText(prototype);
        dialog_.RefreshList();
    }
    PlanMarks& Marks() { return dialog_.Marks(); }
    // Waits until the marks shown are those of the list as it is.
    void WaitForMarks() {
        QTRY_VERIFY_WITH_TIMEOUT(Marks().Current() && !Marks().Pending(), 10000);
    }
    QVariant Look(int row, int column, int role) {
        const QAbstractItemModel& model = *dialog_.ListWidget().model();
        return model.data(model.index(row, column), role);
    }
    std::string ToolTip(int row, int column) {
        return Look(row, column, Qt::ToolTipRole).toString().toStdString();
    }
    std::string CountsLine() { return dialog_.CountsLine()->text().toStdString(); }

    // Each row looks as `mark` and `reason` say: a picture in the New cell,
    // the text in the mark's colour and the reason as the tooltip; an
    // unmarked row as any other.
    void ExpectLooks(int row, RowMark mark, const std::string& reason) {
        const CListCtrl& list = dialog_.List();
        EXPECT_EQ(Marks().Mark(row), mark) << "row " << row;
        EXPECT_EQ(Marks().Reason(row), reason) << "row " << row;
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            const QVariant picture = Look(row, column, Qt::DecorationRole);
            const QVariant colour = Look(row, column, Qt::ForegroundRole);
            if (mark == RowMark::None) {
                EXPECT_FALSE(picture.isValid()) << "row " << row;
                EXPECT_FALSE(colour.isValid()) << "row " << row;
                EXPECT_EQ(ToolTip(row, column), list.GetItemText(row, column)) << "row " << row;
                continue;
            }
            EXPECT_EQ(picture.isValid(), column == kNewColumn) << "row " << row;
            if (column == kNewColumn) {
                EXPECT_FALSE(picture.value<QIcon>().isNull());
            }
            EXPECT_EQ(colour.value<QBrush>().color(),
                      MarkColour(mark, dialog_.ListWidget().palette()))
                << "row " << row;
            EXPECT_EQ(ToolTip(row, column), reason) << "row " << row << " column " << column;
        }
    }
    // The marks say what the job's own planner says of every row.
    void ExpectMarksOfThePlan() {
        RenameJobOptions options;
        options.tagFailedRows = dialog_.Preview().Outcome().tagFailed;
        const Plan plan = PlanList(dialog_.List(), options);
        ASSERT_EQ(plan.rows.size(), static_cast<std::size_t>(dialog_.List().GetItemCount()));
        for (std::size_t row = 0; row < plan.rows.size(); ++row) {
            const RowPlan status = plan.rows[row].status;
            const RowMark mark = RowPlanFails(status)                  ? RowMark::Fails
                                 : status == RowPlan::DestroysExisting ? RowMark::Destroys
                                                                       : RowMark::None;
            ExpectLooks(static_cast<int>(row), mark,
                        mark == RowMark::None ? "" : RowPlanText(status));
        }
        EXPECT_EQ(CountsLine(), SummaryText(Summarize(plan)));
    }
    // Sets the New cells as an edit in place would, and replans.
    void SetNewNames(const std::vector<std::string>& names) {
        for (std::size_t row = 0; row < names.size(); ++row)
            dialog_.List().SetItemText(static_cast<int>(row), kNewColumn, names[row]);
        dialog_.ReplanList();
    }
    int RowOf(const std::string& oldName) {
        for (int row = 0; row < dialog_.List().GetItemCount(); ++row)
            if (dialog_.List().GetItemText(row, kOldColumn) == oldName) return row;
        return -1;
    }

    SettingsFolders settings_;
    TempFolder folder_;
    TempFolder other_;
    TempFolder state_;
    DialogAnswers answers_;
    GatedFacts gate_;  // outlives the window's worker
    CRenamerApp app_;
    CMainDlg dialog_;
};

TEST_F(PlanMarksTest, MarksAndTooltipsSayWhatThePlannerSaysOfEachRow) {
    // Listed in name order; "zz-taken" is not listed.
    const struct {
        const char* oldName;
        std::string newName;
        RowMark mark;
        const char* reason;
    } rows[] = {
        {"a1", "a2", RowMark::None, ""},  // a chain: a1 -> a2 -> a3 -> a4
        {"a2", "a3", RowMark::None, ""},
        {"a3", "a4", RowMark::None, ""},
        {"c1", "c2", RowMark::None, ""},  // a cycle
        {"c2", "c1", RowMark::None, ""},
        {"d1", "twin", RowMark::None, ""},
        {"d2", "twin", RowMark::Fails, "fails: another row has this name"},
        {"i1", "in/side", RowMark::Fails, "fails: invalid name"},
        {"i2", "..", RowMark::Fails, "fails: invalid name"},
        {"k1", "k1", RowMark::None, ""},
        {"l1", std::string(256, 'l'), RowMark::Fails, "fails: name too long"},
        {"l2", std::string(255, 'l'), RowMark::None, ""},
        {"t1", "zz-taken", RowMark::Destroys, "destroys an existing file"},
    };
    std::vector<std::string> newNames;
    for (const auto& row : rows) {
        folder_.File(row.oldName);
        newNames.push_back(row.newName);
    }
    ListFolder("${id}");
    folder_.File("zz-taken");
    WaitForMarks();
    SetNewNames(newNames);
    WaitForMarks();
    ASSERT_EQ(dialog_.List().GetItemCount(), static_cast<int>(std::size(rows)));
    for (std::size_t row = 0; row < std::size(rows); ++row)
        ExpectLooks(static_cast<int>(row), rows[row].mark, rows[row].reason);
    ExpectMarksOfThePlan();
    EXPECT_EQ(CountsLine(),
              "8 to rename, 1 unchanged, 4 will fail, 1 existing file will be destroyed");

    // A refresh plans the names it makes: none of them fails.
    Refresh("${id}.txt");
    WaitForMarks();
    for (std::size_t row = 0; row < std::size(rows); ++row)
        ExpectLooks(static_cast<int>(row), RowMark::None, "");
    EXPECT_EQ(CountsLine(),
              "13 to rename, 0 unchanged, 0 will fail, 0 existing files will be destroyed");
}

TEST_F(PlanMarksTest, RefreshesReplaceAndTheListCommandsReplan) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder_.File(name);
    ListFolder("same");
    WaitForMarks();
    ExpectMarksOfThePlan();
    ExpectLooks(0, RowMark::None, "");
    ExpectLooks(1, RowMark::Fails, "fails: another row has this name");
    ExpectLooks(2, RowMark::Fails, "fails: another row has this name");
    Refresh("x${i}");
    WaitForMarks();
    for (int row = 0; row < 3; ++row) ExpectLooks(row, RowMark::None, "");

    // Replace: the marks follow each replacement while the dialog is open.
    bool replaced = false;
    QTimer::singleShot(0, [&] {
        auto* replace = dynamic_cast<CReplaceDlg*>(QApplication::activeModalWidget());
        if (replace == nullptr || !QTest::qWaitForWindowExposed(replace)) return;
        replace->FindBox()->setText("1");
        replace->ReplaceBox()->setText("0");
        QTest::mouseClick(replace->ReplaceButton(), Qt::LeftButton);
        replaced = QTest::qWaitFor([&] { return Marks().Current() && !Marks().Pending(); });
        QTest::mouseClick(replace->CancelButton(), Qt::LeftButton);
    });
    QTest::keyClick(&dialog_, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(replaced);
    ExpectMarksOfThePlan();
    ExpectLooks(1, RowMark::Fails, "fails: another row has this name");

    // Remove Item: the rows left are previewed and planned anew.
    dialog_.List().SetSelectedRow(2);
    QTest::keyClick(&dialog_, Qt::Key_F11);
    ASSERT_EQ(dialog_.List().GetItemCount(), 2);
    WaitForMarks();
    ExpectMarksOfThePlan();
    ExpectLooks(1, RowMark::None, "");
    EXPECT_EQ(CountsLine(),
              "2 to rename, 0 unchanged, 0 will fail, 0 existing files will be destroyed");

    // Remove All: nothing to count.
    answers_.AnswerBox(IDYES);
    QTest::keyClick(&dialog_, Qt::Key_F12);
    WaitForMarks();
    EXPECT_EQ(CountsLine(), "");
}

TEST_F(PlanMarksTest, APlanOfRowsThatChangedMeanwhileIsDropped) {
    for (const char* name : {"a", "b", "c"}) folder_.File(name);
    ListFolder("${id}.new");
    WaitForMarks();
    const std::string counts = CountsLine();
    EXPECT_EQ(counts, "3 to rename, 0 unchanged, 0 will fail, 0 existing files will be destroyed");

    // The plan of three rows named "same" is ready, but before the window
    // takes it the second row's name changes.
    Refresh("same");
    Marks().WaitForPlanner();
    dialog_.List().SetItemText(1, kNewColumn, "other");
    Marks().Poll();
    EXPECT_FALSE(Marks().Pending());
    EXPECT_FALSE(Marks().Current());
    for (int row = 0; row < 3; ++row) ExpectLooks(row, RowMark::None, "");
    EXPECT_EQ(CountsLine(), counts);

    // The list as it is now, planned.
    dialog_.ReplanList();
    WaitForMarks();
    ExpectMarksOfThePlan();
    ExpectLooks(1, RowMark::None, "");
    ExpectLooks(2, RowMark::Fails, "fails: another row has this name");
}

// A long list is copied for the planner a share at a time; a row that
// changes meanwhile is not planned as it was.
TEST_F(PlanMarksTest, ALongListIsCopiedInStepsAndAChangeMeanwhileCounts) {
    for (const char* name : {"a", "b", "c", "d", "e"}) folder_.File(name);
    ListFolder("${id}.new");
    WaitForMarks();
    Marks().SetRowsPerStep(2);
    Refresh("${id}.x");
    EXPECT_TRUE(Marks().Pending());
    // The first row, copied already, now wants the last row's name.
    dialog_.List().SetItemText(0, kNewColumn, "e.x");
    WaitForMarks();
    ExpectMarksOfThePlan();
    ExpectLooks(0, RowMark::None, "");
    ExpectLooks(4, RowMark::Fails, "fails: another row has this name");
}

TEST_F(PlanMarksTest, APreviewFillingInIsPlannedOnceItEnds) {
    for (int i = 0; i < 30; ++i) folder_.File("f" + std::to_string(10 + i) + ".txt");
    ListFolder("${id}.${ext}");
    WaitForMarks();
    dialog_.Preview().UseFacts(&gate_);
    Refresh("same-${mtime;%Y}");
    ASSERT_TRUE(dialog_.Preview().Filling());
    QTest::qWait(100);
    EXPECT_TRUE(Marks().Pending());
    EXPECT_FALSE(Marks().Current());
    EXPECT_EQ(CountsLine(),
              "0 to rename, 30 unchanged, 0 will fail, 0 existing files will be destroyed");

    gate_.Open();
    WaitForMarks();
    EXPECT_FALSE(dialog_.Preview().Filling());
    ExpectMarksOfThePlan();
    ExpectLooks(29, RowMark::Fails, "fails: another row has this name");

    // Rows whose tags failed are marked with the plan's reason.
    Refresh("${id}-${exif;date;%Y}");
    dialog_.Preview().Finish();
    WaitForMarks();
    ASSERT_TRUE(dialog_.Preview().Outcome().TagFailed(0));
    ExpectMarksOfThePlan();
    for (int row = 0; row < 30; ++row)
        ExpectLooks(row, RowMark::Fails, RowPlanText(RowPlan::FailsTagError));
}

TEST_F(PlanMarksTest, AfterAJobTheRowsThatFailedSayWhy) {
    for (const char* name : {"a", "b", "c", "d"}) folder_.File(name);
    ListFolder("${id}.new");
    WaitForMarks();
    // The file system refuses "b" its new name; the others are renamed.
    SetFileOpHook([](FileOp op, const std::string& name) {
        return op == FileOp::MoveNoReplace && name == "b.new" ? EACCES : 0;
    });
    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    Marks().WaitForPlanner();
    SetFileOpHook({});
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    EXPECT_EQ(answers_.Boxes()[1].text,
              "Job done, some files could not be renamed.\n"
              "1 of 4 files could not be renamed; the marked row says why.");
    EXPECT_TRUE(Marks().Current());
    ExpectLooks(0, RowMark::None, "");
    ExpectLooks(1, RowMark::Fails, "Permission denied");
    ExpectLooks(2, RowMark::None, "");
    ExpectLooks(3, RowMark::None, "");
    EXPECT_EQ(CountsLine(), "3 renamed, 0 unchanged, 1 could not be renamed");
    // The marks stay until the list changes and is planned again.
    QTest::qWait(100);
    ExpectLooks(1, RowMark::Fails, "Permission denied");

    // A refresh plans again: "b" may be renamed now, the others keep their names.
    dialog_.RefreshList();
    WaitForMarks();
    ExpectMarksOfThePlan();
    ExpectLooks(1, RowMark::None, "");
    EXPECT_EQ(CountsLine(),
              "1 to rename, 3 unchanged, 0 will fail, 0 existing files will be destroyed");
}

// A folder mounted read-only on itself for the test (root only).
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::string& folder) : folder_(folder) {
        if (geteuid() != 0) return;
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        mounted_ = true;
        readOnly_ =
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool ReadOnly() const { return readOnly_; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

TEST_F(PlanMarksTest, RowsInAReadOnlyFolderFailWithTheSystemsReason) {
    for (const char* name : {"p", "q"}) folder_.File(name);
    other_.File("r");
    const ReadOnlyMount readOnly(folder_.Path());
    if (!readOnly.ReadOnly()) GTEST_SKIP() << "cannot mount a folder read-only here";
    ListFolder("${id}.new");
    dialog_.AddFolder(other_.Path());
    WaitForMarks();
    // Planning does not write: nothing is marked before the job.
    ExpectMarksOfThePlan();
    EXPECT_EQ(CountsLine(),
              "3 to rename, 0 unchanged, 0 will fail, 0 existing files will be destroyed");

    answers_.AnswerBox(IDYES);
    answers_.AnswerBox(IDOK);
    QTest::keyClick(&dialog_, Qt::Key_F8);
    ASSERT_EQ(answers_.Boxes().size(), 2u);
    EXPECT_EQ(answers_.Boxes()[1].text,
              "Job done, some files could not be renamed.\n"
              "2 of 3 files could not be renamed; the marked rows say why.");
    ExpectLooks(RowOf("p"), RowMark::Fails, "Read-only file system");
    ExpectLooks(RowOf("q"), RowMark::Fails, "Read-only file system");
    ExpectLooks(RowOf("r.new"), RowMark::None, "");
    EXPECT_TRUE(std::filesystem::exists(folder_.PathOf("p")));
    EXPECT_TRUE(std::filesystem::exists(other_.PathOf("r.new")));
}

TEST(MarkColour, StandsOutFromLightAndDarkBases) {
    const auto contrast = [](const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
                   0.0722 * linear(c.blueF());
        };
        const double x = luminance(a) + 0.05;
        const double y = luminance(b) + 0.05;
        return std::max(x, y) / std::min(x, y);
    };
    for (const QColor base : {QColor(Qt::white), QColor(0xf0, 0xf0, 0xf0), QColor(0x2b, 0x2b, 0x2b),
                              QColor(Qt::black), QColor(0x35, 0x35, 0x50)}) {
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        const QColor fails = MarkColour(RowMark::Fails, palette);
        const QColor destroys = MarkColour(RowMark::Destroys, palette);
        EXPECT_GE(contrast(fails, base), 4.5) << base.name().toStdString();
        EXPECT_GE(contrast(destroys, base), 4.5) << base.name().toStdString();
        EXPECT_NE(fails, destroys);
        EXPECT_GT(fails.red(), fails.green()) << "a red";
    }
}

}  // namespace
