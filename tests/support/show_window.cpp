// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the main window as the program does, for looking at it under a
// virtual display: with files and folders listed, a prototype, New cells
// edited in place (as Replace would), and a dark palette on request.
//
//   show_window [--dark] [--size WIDTHxHEIGHT] [--prototype TEXT] [--new ROW=TEXT]...
//               [--select ROW] PATH...
//
// (A virtual display has no window manager to maximise the window: --size
// gives it the screen's size instead.)
//
// Point XDG_CONFIG_HOME and XDG_STATE_HOME at scratch folders first: the
// window reads and writes its settings there.
#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files/file_list.h"
#include "ui/main_dlg.h"
#include "ui/renamer_app.h"
#include "ui/resources.h"

namespace {

QPalette DarkPalette() {
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x24, 0x24, 0x24);
    const QColor text(0xe8, 0xe8, 0xe8);
    const QColor disabled(0x80, 0x80, 0x80);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5a, 0xa8, 0xf0));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x6c, 0xb0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, disabled);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    bool dark = false;
    QSize size;
    int selected = -1;
    std::string prototype;
    std::vector<std::pair<int, std::string>> newNames;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--dark") {
            dark = true;
        } else if (argument == "--size" && i + 1 < argc) {
            const QStringList sides = QString(argv[++i]).split('x');
            if (sides.size() == 2) size = QSize(sides[0].toInt(), sides[1].toInt());
        } else if (argument == "--select" && i + 1 < argc) {
            selected = std::stoi(argv[++i]);
        } else if (argument == "--prototype" && i + 1 < argc) {
            prototype = argv[++i];
        } else if (argument == "--new" && i + 1 < argc) {
            const std::string edit = argv[++i];
            const std::size_t equals = edit.find('=');
            if (equals == std::string::npos) {
                std::fprintf(stderr, "show_window: --new takes ROW=TEXT\n");
                return 2;
            }
            newNames.emplace_back(std::stoi(edit.substr(0, equals)), edit.substr(equals + 1));
        } else {
            paths.push_back(argument);
        }
    }
    if (dark) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(DarkPalette());
    }

    CRenamerApp app;
    app.LoadAccelerators(MainAccelerators());
    CMainDlg dialog;
    app.m_pMainWnd = &dialog;
    dialog.SetStartPaths(paths);
    dialog.OnInitDialog();
    if (!prototype.empty()) {
        dialog.Prototype().SetWindowText(prototype);
        dialog.RefreshList();
    }
    if (!newNames.empty()) {
        for (const auto& [row, name] : newNames) dialog.List().SetItemText(row, kNewColumn, name);
        dialog.ReplanList();
    }
    if (selected >= 0) dialog.List().SetSelectedRow(selected);
    dialog.show();
    if (size.isValid()) dialog.setGeometry(QRect(QPoint(0, 0), size));
    const int result = QApplication::exec();
    app.m_pMainWnd = nullptr;
    return result;
}
