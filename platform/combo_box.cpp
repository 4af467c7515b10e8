// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>
#include <algorithm>

#include "engine/text_utils.h"
#include "platform/qt_text.h"

namespace {

// Watches the combo box and its edit field for the focus leaving both (not
// for the combo's own drop-down list).
class FocusWatcher : public QObject {
public:
    // The watcher is a child of the combo box, so Qt deletes it along with the widget. It keeps a
    // reference to the handler rather than a copy, so a handler set later through OnKillFocus is
    // the one that gets called.
    FocusWatcher(QComboBox* combo, std::function<void()>& handler)
        : QObject(combo), combo_(combo), handler_(handler) {}
    // One filter is installed on both the combo box and its edit field. Focus moving between those
    // two, or into the combo's own list, raises nothing. Returning true for file drags keeps them
    // from both widgets, and the ignore() lets the drag reach the parents.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && handler_ && !FocusStaysInCombo(*event)) handler_();
        if (CarriesFiles(*event)) {
            // Dropped files are for the window, which adds them; ignored
            // here, the drag goes on to the parent widgets.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Only these three event types are cast. Each of them is a QDropEvent or derives from one, so
    // the static_cast matches the real type.
    static bool CarriesFiles(const QEvent& event) {
        const auto type = event.type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        const QMimeData* data = static_cast<const QDropEvent&>(event).mimeData();
        return data != nullptr && data->hasUrls();
    }

    // This is only reached for FocusOut, so the cast to QFocusEvent matches the event.
    bool FocusStaysInCombo(const QEvent& event) const {
        if (static_cast<const QFocusEvent&>(event).reason() == Qt::PopupFocusReason) return true;
        const QWidget* focus = QApplication::focusWidget();
        return focus == combo_ || focus == combo_->lineEdit();
    }

    QComboBox* combo_;
    std::function<void()>& handler_;
};

}  // namespace

// NoInsert keeps Enter from adding the typed text as an entry. Removing the completer stops the
// field from auto-completing. Duplicates stay allowed because entries only come from InsertString.
CComboBox::CComboBox(QWidget* parent) : combo_(new QComboBox(parent)) {
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setCompleter(nullptr);
    combo_->setDuplicatesEnabled(true);
    auto* watcher = new FocusWatcher(combo_, killFocus_);
    combo_->installEventFilter(watcher);
    combo_->lineEdit()->installEventFilter(watcher);
}

std::string CComboBox::GetWindowText() const { return FromQString(combo_->currentText()); }

void CComboBox::SetWindowText(std::string_view text) { combo_->setEditText(ToQString(text)); }

int CComboBox::GetCount() const { return combo_->count(); }

// An index out of range gives an empty string, the same as an entry whose text is empty.
std::string CComboBox::GetLBText(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return FromQString(combo_->itemText(index));
}

int CComboBox::FindStringExact(int start, std::string_view text) const {
    const int count = GetCount();
    if (count == 0) return CB_ERR;
    // Letter case is ignored by Unicode's simple mappings, as everywhere.
    const std::string wanted = Lowercased(text);
    // The search starts just after `start` and wraps round. With 3 entries and start 1, it checks
    // 2, 0, then 1. A start of -1, or one at or past the end, searches from 0.
    const int first = (start < 0 || start >= count) ? 0 : start + 1;
    for (int i = 0; i < count; ++i) {
        const int index = (first + i) % count;
        if (Lowercased(GetLBText(index)) == wanted) return index;
    }
    return CB_ERR;
}

int CComboBox::InsertString(int index, std::string_view text) {
    // An index equal to the count appends. Any negative index also appends.
    if (index > GetCount()) return CB_ERR;
    if (index < 0) index = GetCount();
    // Inserting can change the current item and so the edit text. The field's text is saved here
    // and put back afterwards.
    const QString editText = combo_->currentText();
    combo_->insertItem(index, ToQString(text));
    combo_->setEditText(editText);
    FitPopupToEntries();
    return index;
}

// The drop-down list shows every entry whole: as wide as the longest one,
// never cut in the middle.
void CComboBox::FitPopupToEntries() {
    // The minimum width is the widest entry plus the scroll bar, four focus margins and 16 pixels.
    // For example, 200 + 16 + 4·1 + 16 = 236.
    QAbstractItemView* view = combo_->view();
    view->setTextElideMode(Qt::ElideNone);
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int i = 0; i < combo_->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo_->itemText(i)));
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    view->setMinimumWidth(widest + scrollBar +
                          4 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 16);
}

// On success this returns how many entries remain, not the index removed.
int CComboBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return CB_ERR;
    const QString editText = combo_->currentText();
    combo_->removeItem(index);
    combo_->setEditText(editText);
    return GetCount();
}

void CComboBox::ResetContent() {
    combo_->clear();
    combo_->setEditText({});
}

int CComboBox::SetCurSel(int index) {
    if (index < 0 || index >= GetCount()) {
        // An invalid index clears both the selection and the edit field, and still returns CB_ERR.
        combo_->setCurrentIndex(-1);
        combo_->setEditText({});
        return CB_ERR;
    }
    combo_->setCurrentIndex(index);
    combo_->setEditText(combo_->itemText(index));
    return index;
}

int CComboBox::GetCurSel() const { return combo_->currentIndex(); }

bool CComboBox::HasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == combo_ || focus == combo_->lineEdit());
}

void CComboBox::OnKillFocus(std::function<void()> handler) { killFocus_ = std::move(handler); }

void CComboBox::OnSelChange(std::function<void()> handler) {
    // QComboBox::activated only fires on a pick by the user, not on SetCurSel. Each call adds
    // another connection, and earlier handlers stay connected.
    QObject::connect(combo_, &QComboBox::activated, combo_,
                     [handler = std::move(handler)](int) { handler(); });
}
