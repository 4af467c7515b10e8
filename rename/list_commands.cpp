// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/list_commands.h"

#include "files/directory_walker.h"
#include "files/file_list.h"
#include "platform/message_box.h"
#include "platform/shell.h"

namespace {

// Exchanges the files (Old and Folder cells) of two rows; the New cells are
// recomputed by the refresh that follows.
void ExchangeFiles(CListCtrl& list, int a, int b) {
    const std::string oldA = list.GetItemText(a, kOldColumn);
    const std::string folderA = list.GetItemText(a, kFolderColumn);
    list.SetItemText(a, kOldColumn, list.GetItemText(b, kOldColumn));
    list.SetItemText(a, kFolderColumn, list.GetItemText(b, kFolderColumn));
    list.SetItemText(b, kOldColumn, oldA);
    list.SetItemText(b, kFolderColumn, folderA);
}

// Swaps the selected row with the row `step` away (-1 up, +1 down). It returns false and changes
// nothing when no row is selected or the target would fall off either end: moving row 0 up gives
// target -1.
bool Move(ListHost& commands, int step) {
    CListCtrl& list = commands.list;
    const int selected = list.GetSelectedRow();
    const int target = selected + step;
    if (selected < 0 || target < 0 || target >= list.GetItemCount()) return false;
    ExchangeFiles(list, selected, target);
    // The selection moves to the target before the refresh, so it follows the file that moved; the
    // refresh then recomputes the New cells for the new order.
    list.SetSelectedRow(target);
    commands.refreshList();
    return true;
}

}  // namespace

void OnRemoveItem(ListHost& commands) {
    // An empty list has nothing to remove, so DeleteItem is never called when there are no rows.
    if (commands.list.GetItemCount() == 0) return;
    commands.list.DeleteItem(commands.list.GetSelectedRow());
    commands.refreshList();
}

void OnRemoveAll(ListHost& commands) {
    // Any answer but Yes, including closing the box, leaves the list as it is.
    if (MessageBox(commands.parent, "Remove all items?", "Question", MB_ICONQUESTION | MB_YESNO) !=
        IDYES)
        return;
    commands.list.DeleteAllItems();
    commands.refreshList();
}

bool OnMoveUp(ListHost& commands) { return Move(commands, -1); }

bool OnMoveDown(ListHost& commands) { return Move(commands, +1); }

void OnListRDblClk(ListHost& commands) {
    const int selected = commands.list.GetSelectedRow();
    // Without a selected row there is no folder to open.
    if (selected < 0) return;
    const std::string folder = commands.list.GetItemText(selected, kFolderColumn);
    std::string check = folder;
    // An empty Folder cell, or a folder that no longer exists, opens nothing.
    if (!folder.empty() && FolderExists(check)) ShellExecute(commands.parent, "explore", folder);
}
