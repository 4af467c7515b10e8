// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_dlg.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>

#include "engine/path_names.h"
#include "engine/text_utils.h"
#include "files/file_list.h"
#include "platform/drop.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/shell.h"
#include "rename/preview.h"
#include "rename/rename_command.h"
#include "rename/replace_dlg.h"
#include "settings/histories.h"
#include "ui/about_dlg.h"
#include "ui/icons.h"
#include "ui/manual_window.h"
#include "ui/plan_marks.h"
#include "ui/preview_filler.h"
#include "ui/resources.h"

const CMainDlg::MessageMapEntry CMainDlg::kMessageMap[] = {
    {Notification::KillFocus, IDC_PROTOTYPE, &CMainDlg::OnKillFocusPrototype, DuringRename::Waits},
    {Notification::KillFocus, IDC_FILTER, &CMainDlg::OnKillFocusFilter, DuringRename::Waits},
    {Notification::SelChange, IDC_PROTOTYPE, &CMainDlg::OnSelChangePrototype, DuringRename::Waits},
    {Notification::Clicked, IDC_CLEAR_PROTOTYPE, &CMainDlg::OnClearPrototype, DuringRename::Waits},
    {Notification::Clicked, IDC_CLEAR_FILTER, &CMainDlg::OnClearFilter, DuringRename::Waits},
    {Notification::Command, ID_FILE_EXIT, &CMainDlg::OnExit, DuringRename::Runs},
    {Notification::Command, ID_TASK_RENAME, &CMainDlg::OnRename, DuringRename::Waits},
    {Notification::Command, ID_TASK_UNDO, &CMainDlg::OnUndoLastRename, DuringRename::Waits},
    {Notification::Command, ID_EDIT_REPLACE, &CMainDlg::OnReplace, DuringRename::Waits},
    {Notification::Command, ID_HELP_MANUAL, &CMainDlg::OnManual, DuringRename::Runs},
    {Notification::Command, ID_HELP_ABOUT, &CMainDlg::OnAbout, DuringRename::Runs},
    {Notification::Clicked, IDC_RENAME, &CMainDlg::OnRename, DuringRename::Waits},
    {Notification::Clicked, IDC_EXIT, &CMainDlg::OnExit, DuringRename::Runs},
    {Notification::Clicked, IDC_ADD_FILE, &CMainDlg::OnAddFile, DuringRename::Waits},
    {Notification::Clicked, IDC_ADD_FOLDER, &CMainDlg::OnAddFolder, DuringRename::Waits},
    {Notification::Clicked, IDC_REMOVE_ITEM, &CMainDlg::OnRemoveItem, DuringRename::Waits},
    {Notification::Clicked, IDC_REMOVE_ALL, &CMainDlg::OnRemoveAll, DuringRename::Waits},
    {Notification::Clicked, IDC_MOVE_UP, &CMainDlg::OnMoveUp, DuringRename::Waits},
    {Notification::Clicked, IDC_MOVE_DOWN, &CMainDlg::OnMoveDown, DuringRename::Waits},
    {Notification::Clicked, IDC_REFRESH, &CMainDlg::OnRefresh, DuringRename::Waits},
    {Notification::DoubleClick, IDC_LIST, &CMainDlg::OnListDblClk, DuringRename::Waits},
    {Notification::RightDoubleClick, IDC_LIST, &CMainDlg::OnListRDblClk, DuringRename::Runs},
};

CMainDlg::CMainDlg(QWidget* parent)
    : CDialog(parent),
      m_icon(LoadIcon(kMainIcon)),
      m_content(new QWidget(this)),
      m_prototype(m_content),
      m_filter(m_content),
      host_{m_list, [this] { RefreshList(); }, this} {
    setWindowTitle(ToQString(kMainCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    // The menu bar and the status bar must exist before CreateControls, which adds their heights
    // to the template's size to get the window's size.
    CreateMenu();
    CreateStatusBar();
    CreateControls();
    // The preview and the marks come after the controls because they need the list view and the
    // counts label that the Create calls make; the marks take the preview, so the preview is made
    // first.
    m_preview = std::make_unique<PreviewFiller>(m_list, *m_listView);
    m_marks = std::make_unique<PlanMarks>(m_list, *m_listView, *m_preview, *m_countsLine);
}

CMainDlg::~CMainDlg() {
    // The marks go before the preview they refer to, and their destructor takes them off the list
    // view as its row looks.
    m_marks.reset();
    m_preview.reset();
    // The controls go first, while the rows they show still exist, and
    // without telling handlers that their focus leaves.
    m_prototype.OnKillFocus({});
    m_filter.OnKillFocus({});
    // Deleting the client area deletes the controls placed on it, while m_list, a member, is still
    // alive until the destructor's body ends.
    delete m_content;
}

// Builds one menu per distinct menu name, in the order the names first appear in kMainMenu. An
// entry with command 0 becomes a separator. Every other entry calls OnCommand with its number, so
// a menu item goes through the same message map as the buttons.
void CMainDlg::CreateMenu() {
    m_menuBar = new QMenuBar(this);
    std::map<std::string_view, QMenu*> menus;
    for (const MenuItem& item : kMainMenu) {
        QMenu*& menu = menus[item.menu];
        if (menu == nullptr) menu = m_menuBar->addMenu(ToQString(item.menu));
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        const int command = item.command;
        menu->addAction(ToQString(item.text), this, [this, command] { OnCommand(command); });
    }
}

void CMainDlg::CreateStatusBar() {
    m_statusBar = new QStatusBar(this);
    m_countsLine = new QLabel(m_statusBar);
    // Plain text, so the counts line shows its text exactly as PlanMarks writes it.
    m_countsLine->setTextFormat(Qt::PlainText);
    // The stretch of 1 lets the counts label take the width of the status bar.
    m_statusBar->addWidget(m_countsLine, 1);
}

// Lays out kMainTemplate in template order in dialog units of an 8-point Courier New font,
// converted to pixels by DialogUnits. Each control's pixel rectangle and anchors are kept for
// PlaceControls. The tab order follows the template; group boxes are left out of it.
void CMainDlg::CreateControls() {
    QFont font("Courier New");
    font.setPointSize(8);
    m_content->setFont(font);
    const DialogUnits units(font);

    QWidget* previous = nullptr;
    for (const ControlTemplate& control : kMainTemplate) {
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::GroupBox: {
                auto* box = new QGroupBox(ToQString(control.text), m_content);
                box->setAlignment(control.titleCentred ? Qt::AlignHCenter : Qt::AlignLeft);
                // A group box is lowered so that it lies beneath the controls inside it. It is
                // placed, but takes no events and no tab stop.
                box->lower();
                m_placedControls.push_back(
                    {box, units.Rect(control.x, control.y, control.width, control.height),
                     control.anchors});
                continue;
            }
            case ControlKind::ComboBox: {
                // A combo box with any id other than IDC_PROTOTYPE is bound to the Filter box.
                CComboBox& combo = control.id == IDC_PROTOTYPE ? m_prototype : m_filter;
                widget = combo.Widget();
                // The template's height includes the drop-down list; the
                // field itself is as high as the buttons beside it.
                m_placedControls.push_back(
                    {widget, units.Rect(control.x, control.y, control.width, 13), control.anchors});
                // Losing the focus and picking an entry go through Dispatch, so the message map
                // decides whether the handler runs while a rename holds its plan.
                combo.OnKillFocus(
                    [this, id = control.id] { Dispatch(Notification::KillFocus, id); });
                combo.OnSelChange(
                    [this, id = control.id] { Dispatch(Notification::SelChange, id); });
                break;
            }
            case ControlKind::ListView:
                m_listView = new ListView(m_list, m_content);
                m_listView->doubleClicked = [this] {
                    Dispatch(Notification::DoubleClick, IDC_LIST);
                };
                m_listView->rightDoubleClicked = [this] {
                    Dispatch(Notification::RightDoubleClick, IDC_LIST);
                };
                widget = m_listView;
                m_placedControls.push_back(
                    {widget, units.Rect(control.x, control.y, control.width, control.height),
                     control.anchors});
                break;
            case ControlKind::PushButton:
            case ControlKind::IconButton: {
                auto* button = new QPushButton(ToQString(control.text), m_content);
                // Without auto-default, a button that has the focus does not also become the one
                // Enter presses in the dialog.
                button->setAutoDefault(false);
                m_placedControls.push_back(
                    {button, units.Rect(control.x, control.y, control.width, control.height),
                     control.anchors});
                connect(button, &QPushButton::clicked, this,
                        [this, id = control.id] { Dispatch(Notification::Clicked, id); });
                // Buttons are kept by their control number so that OnInitDialog can give them
                // icons and CreateToolTips can give them tips.
                m_buttons[control.id] = button;
                widget = button;
                break;
            }
        }
        // Raised above any group box that was placed under it.
        widget->raise();
        if (previous != nullptr) setTabOrder(previous, widget);
        previous = widget;
    }

    // The template's size is where the window starts and the least it can be.
    m_templateSize = QSize(units.X(kMainWidthUnits), units.Y(kMainHeightUnits));
    // The template covers only the client area, so the menu bar's and status bar's heights are
    // added to make the window's size.
    const QSize window(m_templateSize.width(), m_templateSize.height() +
                                                   m_menuBar->sizeHint().height() +
                                                   m_statusBar->sizeHint().height());
    setMinimumSize(window);
    resize(window);
    // At this size the client area equals the template, so every control lands exactly on its
    // template rectangle.
    PlaceControls();
}

// Each control keeps its template rectangle, shifted or stretched by how much the client area
// exceeds the template. For example, with the client area 100 px wider and 40 px taller, a control
// anchored kMovesRight shifts 100 px right, and one anchored kGrowsWide | kGrowsTall grows by 100
// x 40. The excess is never negative, so a smaller area never moves controls left or up.
void CMainDlg::PlaceControls() {
    const int menuHeight = m_menuBar->sizeHint().height();
    const int statusHeight = m_statusBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    m_content->setGeometry(0, menuHeight, width(),
                           std::max(0, height() - menuHeight - statusHeight));
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const int wider = std::max(0, m_content->width() - m_templateSize.width());
    const int taller = std::max(0, m_content->height() - m_templateSize.height());
    for (const PlacedControl& control : m_placedControls) {
        QRect rect = control.rect;
        if (control.anchors & kMovesRight) rect.translate(wider, 0);
        if (control.anchors & kMovesDown) rect.translate(0, taller);
        if (control.anchors & kGrowsWide) rect.setWidth(rect.width() + wider);
        if (control.anchors & kGrowsTall) rect.setHeight(rect.height() + taller);
        control.widget->setGeometry(rect);
    }
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
    // The base class handles the event first; the controls are then placed again on every resize.
    CDialog::resizeEvent(event);
    PlaceControls();
}

// The remembered size, brought within the template's and the screen's, and
// the window centred on the screen.
void CMainDlg::PlaceWindow(const WindowSettings& settings) {
    // The size is first capped to the screen's available area, then raised to the minimum, so the
    // minimum wins on a small screen. For example, a saved 3000x2000 on a 1920x1040 area becomes
    // 1920x1040. The window is centred even when no size was saved. It is maximised only after
    // centring, so the size it returns to is centred.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (settings.size) {
        QSize size(settings.size->width, settings.size->height);
        if (screen != nullptr) size = size.boundedTo(screen->availableGeometry().size());
        resize(size.expandedTo(minimumSize()));
    }
    if (screen != nullptr) move(screen->availableGeometry().center() - rect().center());
    if (settings.size && settings.size->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainDlg::SaveSettings() {
    // Both combo boxes' histories are saved before the window closes.
    SaveHistories(m_prototype, m_filter);
    WindowSettings settings;
    settings.regularExpression = m_regularExpression;
    // A maximised window remembers the size it returns to.
    const QSize size =
        isMaximized() && normalGeometry().isValid() ? normalGeometry().size() : this->size();
    settings.size = WindowSize{size.width(), size.height(), isMaximized()};
    SaveWindowSettings(settings);
}

// Paths are tried in the order they were given. Whatever AddFile rejects is tried as a folder,
// with a separator appended.
void CMainDlg::AddStartPaths() {
    for (const std::string& path : m_startPaths) {
        // As Add File adds a file and Add Folder a folder; anything else is skipped.
        if (!AddFile(path)) AddFolder(WithTrailingSeparator(path));
    }
}

bool CMainDlg::OnInitDialog() {
    setWindowIcon(m_icon);
    for (const ButtonIcon& image : kButtonIcons) {
        // at() requires that every button named in kButtonIcons was made from the template.
        QPushButton* button = m_buttons.at(image.button);
        button->setIcon(LoadIcon(image.icon));
        button->setIconSize(QSize(32, 32));
    }
    // The columns exist before the view shows them and before any row is added.
    InsertFileListColumns(m_list);
    m_listView->ShowColumns();
    // Histories and window settings are loaded before the start paths are added and the first
    // RefreshList runs, so that the first preview reads the combo boxes as loaded.
    LoadHistories(m_prototype, m_filter);
    const WindowSettings settings = LoadWindowSettings();
    m_regularExpression = settings.regularExpression;
    CreateToolTips();
    AddStartPaths();
    RefreshList();
    // The window is placed last, after the list is filled.
    PlaceWindow(settings);
    m_prototype.Widget()->setFocus();
    return true;
}

void CMainDlg::CreateToolTips() {
    // A second call does nothing, so the tips are set only once.
    if (m_toolTipsCreated) return;
    m_toolTipsCreated = true;
    // Each tooltip's control must be a button made from the template, or at() throws.
    for (const Tooltip& tip : kTooltips) m_buttons.at(tip.control)->setToolTip(ToQString(tip.text));
}

// Unlike m_buttons.at, returns null for a number that has no button.
QPushButton* CMainDlg::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

// The first entry that matches both code and id decides. While m_planHeld is set, an entry marked
// Waits is found but its handler is skipped, and true is still returned. For example, a click on
// IDC_RENAME during a rename is swallowed here, and OnCommand does not go on to another route.
bool CMainDlg::Dispatch(Notification code, int id) {
    for (const MessageMapEntry& entry : kMessageMap) {
        if (entry.code == code && entry.id == id) {
            if (!(m_planHeld && entry.duringRename == DuringRename::Waits))
                (this->*entry.handler)();
            return true;
        }
    }
    return false;
}

bool CMainDlg::OnCommand(int id) {
    // A menu item or an accelerator arrives exactly as a click of the
    // button with the same number.
    return Dispatch(Notification::Command, id) || Dispatch(Notification::Clicked, id) ||
           CDialog::OnCommand(id);
}

// The window stays open while a rename holds its plan: its job may be
// running on a thread of its own (its progress dialog has Cancel).
void CMainDlg::OnOK() {
    if (m_planHeld) return;
    // The settings are saved before the base class closes the window, while the controls still
    // hold their values.
    SaveSettings();
    CDialog::OnOK();
}

void CMainDlg::OnCancel() {
    if (m_planHeld) return;
    SaveSettings();
    CDialog::OnCancel();
}

// Exit is marked Runs in the map, so the hold on a rename's plan is checked inside OnCancel
// instead, and Exit saves settings just as closing the window does.
void CMainDlg::OnExit() { OnCancel(); }

void CMainDlg::OnRename() {
    // The command gets a pointer to m_planHeld, the flag that Dispatch, OnOK, OnCancel and
    // dropEvent check.
    RenameCommand command{m_list, m_prototype, m_filter, this, &m_planHeld};
    command.commitTypedText = [this] { CommitTypedText(); };
    // While the preview still fills in, F8 first waits for it to end.
    command.finishPreview = [this] { m_preview->Finish(); };
    command.preview = &m_preview->Outcome();
    // The marks of the rename's outcome replace the marks of the plan.
    command.showOutcome = [this](const Plan& plan, const JobOutcome& outcome) {
        m_marks->ShowOutcome(plan, outcome);
    };
    ::OnRename(command);
}

// Only the box that has the focus is committed, with the same cleaning and refresh as when its
// focus leaves.
void CMainDlg::CommitTypedText() {
    if (m_prototype.HasFocus()) OnKillFocusPrototype();
    if (m_filter.HasFocus()) OnKillFocusFilter();
}

void CMainDlg::OnUndoLastRename() {
    // After an undo, the list is refreshed through the callback.
    UndoCommand command{m_list, [this] { RefreshList(); }, this, &m_planHeld};
    ::OnUndoLastRename(command);
}

void CMainDlg::OnRemoveItem() { ::OnRemoveItem(host_); }

// Double-clicking a row removes it, as the Remove button does.
void CMainDlg::OnListDblClk() { ::OnRemoveItem(host_); }

void CMainDlg::OnRemoveAll() { ::OnRemoveAll(host_); }

// The list takes the focus, as its own arrow keys would have moved the selection.
void CMainDlg::OnMoveUp() {
    // The list takes the focus only when the move happened.
    if (::OnMoveUp(host_)) m_listView->setFocus();
}

void CMainDlg::OnMoveDown() {
    if (::OnMoveDown(host_)) m_listView->setFocus();
}

void CMainDlg::OnRefresh() { RefreshList(); }

void CMainDlg::OnListRDblClk() { ::OnListRDblClk(host_); }

void CMainDlg::OnReplace() {
    // With an empty list there is nothing to replace, and no dialog opens.
    if (m_list.GetItemCount() == 0) return;
    m_preview->Finish();  // Replace edits the names as they will be
    // The dialog reads and writes m_regularExpression through the pointer, so its check box is
    // remembered across openings and saved in SaveSettings.
    CReplaceDlg dialog(&m_list, this, &m_regularExpression);
    // After a replacement only the marks are replanned; the preview is not refreshed, so the New
    // cells edited in place are kept.
    dialog.replaced = [this] { ReplanList(); };
    dialog.DoModal();
}

void CMainDlg::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CMainDlg::OnManual() {
    if (!OpenManual(this, ManualPath(ProgramFolder())))
        MessageBox(this, "No help is available!", "Help Is Not Installed", MB_ICONERROR);
}

void CMainDlg::RefreshList() {
    // The preview is refreshed first. Replan then waits for the preview while it is still filling,
    // and plans only after it ends.
    m_preview->Refresh({m_list, m_prototype, m_filter, filterState_});
    m_marks->Replan();
}

void CMainDlg::ReplanList() { m_marks->Replan(); }

void CMainDlg::OnAddFile() { ::OnAddFile(host_); }

void CMainDlg::OnAddFolder() { ::OnAddFolder(host_); }

void CMainDlg::OnDropFiles(const std::string& path) { ::OnDropFiles(host_, path); }

void CMainDlg::OnKillFocusPrototype() {
    // The cleaned name is written back, so the box shows the text the preview uses.
    m_prototype.SetWindowText(CleanedName(m_prototype.GetWindowText()));
    RefreshList();
}

void CMainDlg::OnKillFocusFilter() {
    // The filter is written back in its canonical form before the list is refreshed.
    m_filter.SetWindowText(CanonicalFilterText(m_filter.GetWindowText()));
    RefreshList();
}

void CMainDlg::OnSelChangePrototype() {
    // The text comes from the entry that was picked, not from the edit field.
    m_prototype.SetWindowText(CleanedName(m_prototype.GetLBText(m_prototype.GetCurSel())));
    RefreshList();
}

void CMainDlg::OnClearPrototype() {
    ResetPrototypes(m_prototype);
    RefreshList();
}

void CMainDlg::OnClearFilter() {
    m_filter.ResetContent();
    RefreshList();
}

void CMainDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted at the start; dropEvent then checks for a usable
    // path.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainDlg::dropEvent(QDropEvent* event) {
    const auto path = FirstDroppedPath(*event->mimeData());
    if (!path) return;
    // The drop is accepted even while a rename holds its plan, but then nothing is added.
    event->acceptProposedAction();
    if (!m_planHeld) OnDropFiles(*path);
}
