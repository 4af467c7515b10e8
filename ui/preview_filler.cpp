// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview_filler.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>

#include "platform/list_view.h"

namespace {

// How long a refresh waits for a pass that reads files before it lets the
// rows fill in behind the window's back.
constexpr std::chrono::milliseconds kPatience(150);

// Keeps the bar along the bottom edge of the list's rows as the list
// changes size.
class BarPlacer final : public QObject {
public:
    // The bar is this filter's parent, so the filter is deleted along with the bar; it places the
    // bar once now and again whenever the view resizes or shows.
    BarPlacer(QAbstractScrollArea& view, QProgressBar& bar)
        : QObject(&bar), view_(view), bar_(bar) {
        view.installEventFilter(this);
        Place();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Place();
        // Returning false lets the view still handle its own resize and show events.
        return false;
    }

private:
    void Place() {
        const QRect rows = view_.viewport()->geometry();
        const int height = bar_.sizeHint().height();
        // rows.bottom() + 1 is the first pixel below the rows, so the bar ends flush with them:
        // rows at y 0 to 199 with a 20-pixel bar put it at y 180.
        bar_.setGeometry(rows.left(), rows.bottom() + 1 - height, rows.width(), height);
    }
    QAbstractScrollArea& view_;
    QProgressBar& bar_;
};

}  // namespace

PreviewFiller::PreviewFiller(CListCtrl& list, ListView& view)
    : list_(list), view_(&view), bar_(new QProgressBar(&view)) {
    bar_->setFormat(QStringLiteral("Reading files: %v of %m"));
    bar_->setTextVisible(true);
    bar_->hide();
    new BarPlacer(view, *bar_);
    // While a pass fills in, the list is collected every 50 ms.
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { Collect(); });
}

PreviewFiller::~PreviewFiller() { timer_.stop(); }

void PreviewFiller::Refresh(RefreshTargets targets) {
    preview_.Refresh(targets, kPatience);
    // Collecting at once shows the progress straight away and starts the timer if the pass is
    // still filling.
    Collect();
}

void PreviewFiller::Collect() { Show(preview_.Collect(list_)); }

void PreviewFiller::Show(const PreviewProgress& progress) {
    // Once the view or the bar is gone, nothing is shown.
    if (bar_ == nullptr || view_ == nullptr) return;
    if (!progress.filling) {
        // Stopping here ends the polling as soon as the pass is done.
        timer_.stop();
        bar_->hide();
        view_->viewport()->unsetCursor();
        return;
    }
    bar_->setRange(0, static_cast<int>(progress.total));
    bar_->setValue(static_cast<int>(progress.done));
    // The bar is shown, raised above the rows and given the busy cursor only at the start of a
    // pass.
    if (!bar_->isVisible()) {
        bar_->show();
        bar_->raise();
        view_->viewport()->setCursor(Qt::BusyCursor);
    }
    if (!timer_.isActive()) timer_.start();
}

void PreviewFiller::Finish() {
    preview_.Finish(list_, [this](const PreviewProgress& progress) {
        Show(progress);
        // User input is excluded, so clicks and keys wait until the pass has finished.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    Show(preview_.Collect(list_));
}

void PreviewFiller::UseFacts(FileFactsSource* facts) {
    // A null source goes back to the files on disk.
    preview_.UseFacts(facts != nullptr ? facts : &diskFacts_);
}
