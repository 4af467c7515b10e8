// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plan_marks.h"

#include <QBrush>
#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "files/file_list.h"
#include "ui/preview_filler.h"

namespace {

// How often a plan being made is looked for.
constexpr int kPollMilliseconds = 20;

// The sRGB curve, which turns a channel from 0 to 1 into linear light.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The relative luminance of a colour, 0 (black) to 1 (white).
double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

}  // namespace

QColor MarkColour(RowMark mark, const QPalette& palette) {
    // Each colour stands out from its base by a contrast of six or more.
    const bool lightBase = Luminance(palette.color(QPalette::Base)) > 0.18;
    if (mark == RowMark::Destroys)
        return lightBase ? QColor(0x8a, 0x4b, 0x00) : QColor(0xff, 0xc8, 0x57);
    // Every mark other than Destroys takes this red pair.
    return lightBase ? QColor(0xb3, 0x26, 0x1e) : QColor(0xff, 0x8a, 0x80);
}

PlanMarks::PlanMarks(CListCtrl& list, ListView& view, PreviewFiller& preview, QLabel& countsLine)
    : list_(list), view_(&view), preview_(preview), countsLine_(&countsLine) {
    failsIcon_ = view.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &view);
    destroysIcon_ = view.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &view);
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    // The marks register as the view's row looks, and the destructor removes them again.
    view.SetRowLooks(this);
}

PlanMarks::~PlanMarks() {
    poll_.stop();
    if (view_ != nullptr) view_->SetRowLooks(nullptr);
}

void PlanMarks::Replan() {
    // A plan that is being copied or made is dropped first. While the preview fills, the timer
    // waits for it to end, and Poll then makes the request.
    Drop();
    waitingForPreview_ = preview_.Filling();
    if (waitingForPreview_) {
        poll_.start();
        return;
    }
    Request();
}

void PlanMarks::Drop() {
    // Cancels the planner and forgets any partial copy, so a late result is not taken.
    planner_.Cancel();
    requested_ = false;
    copying_ = false;
    copy_ = PlanInput();
}

void PlanMarks::Request() {
    if (view_ == nullptr) return;
    const int count = list_.GetItemCount();
    // An empty list is shown at once with no marks and an empty counts line, without the planner.
    if (count == 0) {
        marks_.clear();
        reasons_.clear();
        shownChanges_ = view_->Changes();
        shown_ = true;
        ShowMarks({});
        return;
    }
    // The names are measured first, so that they are copied once.
    std::size_t nameBytes = 0;
    for (int row = 0; row < count; ++row)
        nameBytes += list_.GetItemText(row, kOldColumn).size() +
                     list_.GetItemText(row, kNewColumn).size();
    copy_ = PlanInput();
    copy_.Reserve(static_cast<std::size_t>(count), nameBytes);
    // The view's change count is recorded here; CopySome and Poll compare against it.
    copyChanges_ = view_->Changes();
    copying_ = true;
    CopySome();
    poll_.start();
}

// Copies at most rowsPerStep_ rows per call, and the timer calls it again for the rest. With 250
// rows and rowsPerStep_ at 100, the calls copy rows 0 to 99, 100 to 199, then 200 to 249, and that
// last call hands the copy to the planner.
void PlanMarks::CopySome() {
    if (view_ == nullptr) return;
    // Rows that changed while they were being copied are copied afresh.
    if (view_->Changes() != copyChanges_) {
        Request();
        return;
    }
    const int count = list_.GetItemCount();
    const int end = std::min(count, static_cast<int>(copy_.size()) + rowsPerStep_);
    const PreviewOutcome& outcome = preview_.Outcome();
    for (int row = static_cast<int>(copy_.size()); row < end; ++row) {
        copy_.Add(list_.GetItemText(row, kFolderColumn), list_.GetItemText(row, kOldColumn),
                  list_.GetItemText(row, kNewColumn), outcome.TagFailed(row));
    }
    if (end < count) return;
    copying_ = false;
    // The copy goes to the planner tagged with its change count; Poll uses that tag to drop a
    // stale result.
    planner_.Request(std::move(copy_), copyChanges_);
    copy_ = PlanInput();
    requested_ = true;
}

void PlanMarks::WaitForPlanner() {
    while (copying_) CopySome();
    planner_.Wait();
}

void PlanMarks::Poll() {
    if (waitingForPreview_ && !preview_.Filling()) {
        waitingForPreview_ = false;
        Request();
    }
    if (copying_) CopySome();
    PlanStatuses statuses;
    if (requested_ && planner_.Take(statuses)) {
        requested_ = false;
        // A plan of rows that have changed since is dropped: the change
        // asked for a plan of its own.
        if (view_ != nullptr && statuses.generation == view_->Changes()) ShowPlan(statuses);
    }
    // The timer stops once nothing is pending, and Replan or Request starts it again.
    if (!Pending()) poll_.stop();
}

// Each row that fails or would destroy a file gets a mark. Every distinct status is stored once in
// reasons_, and each mark keeps the index of its reason. For example, three rows with the same
// failing status all point to reason 0.
void PlanMarks::ShowPlan(const PlanStatuses& statuses) {
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::array<std::uint32_t, kRowPlanCount> reasonOf;
    reasonOf.fill(kNone);
    marks_.assign(statuses.rows.size(), {});
    reasons_.clear();
    bool marked = false;
    for (std::size_t row = 0; row < statuses.rows.size(); ++row) {
        const RowPlan status = statuses.rows[row];
        const RowMark mark = RowPlanFails(status)                  ? RowMark::Fails
                             : status == RowPlan::DestroysExisting ? RowMark::Destroys
                                                                   : RowMark::None;
        if (mark == RowMark::None) continue;
        std::uint32_t& reason = reasonOf[static_cast<std::size_t>(status)];
        if (reason == kNone) {
            reason = static_cast<std::uint32_t>(reasons_.size());
            reasons_.emplace_back(RowPlanText(status));
        }
        marks_[row] = {mark, reason};
        marked = true;
    }
    // With no row marked, the marks are cleared and no row is looked up.
    if (!marked) marks_.clear();
    shownChanges_ = statuses.generation;
    shown_ = true;
    ShowMarks(SummaryText(statuses.summary));
}

void PlanMarks::ShowOutcome(const Plan& plan, const JobOutcome& outcome) {
    // Drops any pending plan and stops the timer, so a plan finishing later cannot overwrite the
    // outcome.
    Drop();
    waitingForPreview_ = false;
    poll_.stop();
    marks_.assign(plan.rows.size(), {});
    reasons_.clear();
    std::map<std::string, std::uint32_t> reasonOf;
    int renamed = 0;
    int kept = 0;
    int failed = 0;
    // Rows past either list are ignored. NotRun counts as a failure, just as Failed does.
    for (std::size_t row = 0; row < outcome.rows.size() && row < marks_.size(); ++row) {
        switch (outcome.rows[row].outcome) {
            case RowOutcome::Renamed:
                ++renamed;
                continue;
            case RowOutcome::Kept:
                ++kept;
                continue;
            case RowOutcome::Failed:
            case RowOutcome::NotRun:
                break;
        }
        ++failed;
        const auto [found, added] =
            reasonOf.try_emplace(OutcomeText(plan, outcome, row), reasons_.size());
        if (added) reasons_.push_back(found->first);
        marks_[row] = {RowMark::Fails, found->second};
    }
    // When nothing failed, the marks are cleared, so no row is marked.
    if (failed == 0) marks_.clear();
    shownChanges_ = view_ != nullptr ? view_->Changes() : 0;
    shown_ = true;
    ShowMarks(std::to_string(renamed) + " renamed, " + std::to_string(kept) + " unchanged, " +
              std::to_string(failed) + " could not be renamed");
}

void PlanMarks::ShowMarks(std::string countsText) {
    if (countsLine_ != nullptr) countsLine_->setText(QString::fromStdString(countsText));
    // Asks the view to restyle its rows after the marks changed.
    if (view_ != nullptr) view_->RowLooksChanged();
}

bool PlanMarks::Current() const {
    // True only when the marks shown were made for the view's current change count.
    return shown_ && view_ != nullptr && shownChanges_ == view_->Changes();
}

const PlanMarks::Marked* PlanMarks::MarkedRow(int row) const {
    // Marks made for another number of rows are not shown at all.
    if (row < 0 || marks_.size() != static_cast<std::size_t>(list_.GetItemCount())) return nullptr;
    const Marked& marked = marks_[static_cast<std::size_t>(row)];
    return marked.mark == RowMark::None ? nullptr : &marked;
}

RowMark PlanMarks::Mark(int row) const {
    const Marked* marked = MarkedRow(row);
    return marked == nullptr ? RowMark::None : marked->mark;
}

std::string PlanMarks::Reason(int row) const {
    const Marked* marked = MarkedRow(row);
    return marked == nullptr ? std::string() : reasons_[marked->reason];
}

QVariant PlanMarks::Look(int row, int column, int role) const {
    const Marked* marked = MarkedRow(row);
    // Unmarked rows get the view's default look.
    if (marked == nullptr || view_ == nullptr) return {};
    switch (role) {
        case Qt::DecorationRole:
            // The icon appears only in the New column, while the colour and tooltip apply to every
            // column of the row.
            if (column != kNewColumn) return {};
            return marked->mark == RowMark::Fails ? failsIcon_ : destroysIcon_;
        case Qt::ForegroundRole:
            return QBrush(MarkColour(marked->mark, view_->palette()));
        case Qt::ToolTipRole:
            return QString::fromStdString(reasons_[marked->reason]);
        default:
            return {};
    }
}
