// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of a preview that fills in off the user-interface
// thread: collects the names on a timer, shows the progress in a bar along
// the bottom of the list and a busy cursor over it, and brings the preview to
// its end before the rename command plans.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <memory>

#include "files/file_facts.h"
#include "rename/background_preview.h"

class ListView;

class PreviewFiller final : public QObject {
public:
    PreviewFiller(CListCtrl& list, ListView& view);
    ~PreviewFiller() override;

    // The window's RefreshList: cleans, filters and previews; a pass that
    // reads files and needs more than a moment goes on in the background.
    void Refresh(RefreshTargets targets);
    // Waits for a pass still filling in, the progress bar moving and the
    // window repainting; input waits until it is done.
    void Finish();
    bool Filling() const { return preview_.Filling(); }

    const PreviewOutcome& Outcome() const { return preview_.Outcome(); }
    // What the file tags read (for tests; the files on disk otherwise).
    void UseFacts(FileFactsSource* facts);

private:
    void Collect();
    void Show(const PreviewProgress& progress);

    CListCtrl& list_;
    QPointer<ListView> view_;
    QPointer<QProgressBar> bar_;
    QTimer timer_;
    DiskFileFacts diskFacts_;
    BackgroundPreview preview_{&diskFacts_};
};
