// SPDX-License-Identifier: GPL-3.0-or-later
// The plan in the window: after each change the list's rows are planned on a
// thread of their own, as the job would plan them, and the rows that would
// fail or destroy an existing file are marked (a picture in the New cell,
// the row's text in a colour of its own, the reason as its tooltip), with a
// line that counts the rows by what will become of them. After a job, the
// rows that failed are marked with the reason the job gave.
//
// The marks are kept here, beside the list, by row; a plan made for rows
// that have changed since is never shown.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/list_ctrl.h"
#include "platform/list_view.h"
#include "rename/executor.h"
#include "rename/plan_status.h"

class QLabel;
class PreviewFiller;

enum class RowMark : std::uint8_t {
    None,
    Fails,     // the row will fail, or failed
    Destroys,  // the row will destroy an existing file
};

// The text colour of rows marked `mark` on `palette`'s base colour: a red
// for failing rows and an amber for destroying ones, darker on a light base
// and lighter on a dark one.
QColor MarkColour(RowMark mark, const QPalette& palette);

class PlanMarks final : public QObject, public RowLooks {
public:
    // `countsLine` shows the counts; `preview` says when its names are all in.
    PlanMarks(CListCtrl& list, ListView& view, PreviewFiller& preview, QLabel& countsLine);
    ~PlanMarks() override;
    PlanMarks(const PlanMarks&) = delete;
    PlanMarks& operator=(const PlanMarks&) = delete;

    // Plans the rows as they are now (once a preview still filling in has
    // ended); the marks follow when the plan is ready. Copies the cells and
    // nothing more on this thread, a long list a share at a time.
    void Replan();
    // Marks the rows the job left unrenamed with the job's reason, and
    // unmarks the rest; drops any plan still being made.
    void ShowOutcome(const Plan& plan, const JobOutcome& outcome);

    // Shows a plan that is ready, unless the list changed since it was asked
    // for (the timer does this while a plan is being made).
    void Poll();
    // How many rows are copied at one go (tests).
    void SetRowsPerStep(int rows) { rowsPerStep_ = rows; }
    // Copies what is left to copy and waits until the planner has finished
    // what it was asked (tests, benchmarks).
    void WaitForPlanner();
    // Whether the marks shown are those of the list as it is now.
    bool Current() const;
    // Whether a plan is asked for or awaited.
    bool Pending() const { return waitingForPreview_ || copying_ || requested_; }

    RowMark Mark(int row) const;
    // The reason a marked row gives ("" for an unmarked one).
    std::string Reason(int row) const;

    QVariant Look(int row, int column, int role) const override;

private:
    struct Marked {
        RowMark mark = RowMark::None;
        std::uint32_t reason = 0;  // in reasons_
    };
    void Drop();
    void Request();
    void CopySome();
    void ShowPlan(const PlanStatuses& statuses);
    void ShowMarks(std::string countsText);
    const Marked* MarkedRow(int row) const;

    CListCtrl& list_;
    QPointer<ListView> view_;
    PreviewFiller& preview_;
    QPointer<QLabel> countsLine_;
    BackgroundPlanner planner_;
    QTimer poll_;
    bool waitingForPreview_ = false;
    bool requested_ = false;
    bool copying_ = false;
    int rowsPerStep_ = 100000;       // a long list is copied a share per poll
    PlanInput copy_;                 // the rows being copied for the planner
    std::uint64_t copyChanges_ = 0;  // the list's change count they are copied at

    std::vector<Marked> marks_;         // by row; empty: nothing marked
    std::vector<std::string> reasons_;  // each reason once
    std::uint64_t shownChanges_ = 0;    // the list's change count the marks are for
    bool shown_ = false;
    QIcon failsIcon_;
    QIcon destroysIcon_;
};
