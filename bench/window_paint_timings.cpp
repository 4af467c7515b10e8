// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's user waits for, in the real window: a fresh process opens
// the main window, adds a folder as Add Folder does and paints the window
// (the list view's rows included), refreshes the preview and paints again,
// then scrolls the list a page at a time, painting each page. Run it under
// Xvfb for a real display, or with QT_QPA_PLATFORM=offscreen.
//
//   window_paint_timings FOLDER [PROTOTYPE]
//
// Prints one line: add_folder_ms refresh_ms page_ms peak_MB rows, the peak
// memory taken once the plan's marks of the rows are shown too. Changes
// nothing on disk.

#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/heap.h"
#include "ui/main_dlg.h"
#include "ui/plan_marks.h"
#include "ui/renamer_app.h"
#include "ui/resources.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Lets the window handle what is pending and paints it whole.
void Paint(QWidget& window) {
    QApplication::processEvents();
    window.grab();
}

// The most memory the process has held so far.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseHugePagesForHeap();
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: window_paint_timings FOLDER [PROTOTYPE]\n");
        return 2;
    }
    QApplication application(argc, argv);
    CRenamerApp app;
    app.LoadAccelerators(MainAccelerators());
    CMainDlg dialog;
    app.m_pMainWnd = &dialog;
    dialog.OnInitDialog();
    dialog.show();
    dialog.Prototype().SetWindowText(argc == 3 ? argv[2] : "Photo-${i}.${ext;low}");
    Paint(dialog);

    auto start = std::chrono::steady_clock::now();
    if (!dialog.AddFolder(argv[1])) {
        std::fprintf(stderr, "window_paint_timings: cannot add %s\n", argv[1]);
        return 2;
    }
    Paint(dialog);
    const double addFolder = MillisecondsSince(start);

    start = std::chrono::steady_clock::now();
    dialog.RefreshList();
    Paint(dialog);
    const double refreshed = MillisecondsSince(start);

    QScrollBar* scroll = dialog.ListWidget().verticalScrollBar();
    constexpr int kPages = 50;
    start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPages; ++page) {
        scroll->setValue(scroll->value() + scroll->pageStep());
        Paint(dialog.ListWidget());
    }
    const double perPage = MillisecondsSince(start) / kPages;

    // The marks of the plan follow the refresh: memory counts them too.
    dialog.Marks().WaitForPlanner();
    dialog.Marks().Poll();
    Paint(dialog);

    std::printf("%.1f %.1f %.2f %.0f %d\n", addFolder, refreshed, perPage, PeakMegabytes(),
                dialog.List().GetItemCount());
    std::fflush(stdout);
    std::_Exit(0);
}
