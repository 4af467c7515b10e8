// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/replace_dlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "engine/text_utils.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/wait_cursor.h"

namespace {

// Runs `clean` on an edit box when the focus leaves it.
class CleanOnFocusOut : public QObject {
public:
    CleanOnFocusOut(QObject* parent, std::function<void(QLineEdit*)> clean)
        : QObject(parent), clean_(std::move(clean)) {}
    // Cleaning runs on FocusOut only, and every event is still handed on to the base filter, so
    // the edit receives the focus change as usual; the filter never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An edit being destroyed is no longer a QLineEdit; it needs no cleaning.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusOut && edit != nullptr) clean_(edit);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QLineEdit*)> clean_;
};

}  // namespace

// CreateControls reads m_rememberedRegularExpression, so it has to run after the member
// initialisers have stored that pointer.
CReplaceDlg::CReplaceDlg(CListCtrl* list, QWidget* parent, bool* regularExpression)
    : CDialog(parent), m_list(list), m_rememberedRegularExpression(regularExpression) {
    setWindowTitle("Replace");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    CreateControls();
}

// The edits lose the focus as they are destroyed with the dialog's base;
// by then this dialog must no longer clean them.
CReplaceDlg::~CReplaceDlg() { delete m_cleaner; }

// Every position and the final fixed size are given in dialog units of this 8-point Courier New
// font and turned into pixels by DialogUnits, so the layout follows that font.
void CReplaceDlg::CreateControls() {
    QFont font("Courier New");
    font.setPointSize(8);
    setFont(font);
    const DialogUnits units(font);

    auto* frame = new QGroupBox(this);
    frame->setGeometry(units.Rect(4, 0, 180, 40));
    auto* findLabel = new QLabel("Find what ---->", this);
    findLabel->setGeometry(units.Rect(9, 11, 61, 8));
    auto* replaceLabel = new QLabel("Replace with ->", this);
    replaceLabel->setGeometry(units.Rect(9, 25, 61, 8));
    m_find = new QLineEdit(this);
    m_find->setGeometry(units.Rect(73, 9, 105, 12));
    m_replace = new QLineEdit(this);
    m_replace->setGeometry(units.Rect(73, 23, 105, 12));
    // The two boxes share a row under the frame, aligned with its columns;
    // the buttons sit below them, under the edits.
    m_matchCase = new QCheckBox("&Match Case", this);
    m_matchCase->setGeometry(units.Rect(9, 45, 60, 10));
    m_regularExpression = new QCheckBox("Regular e&xpression", this);
    m_regularExpression->setGeometry(units.Rect(73, 45, 105, 10));
    m_regularExpression->setToolTip(
        "Find what is a regular expression; Replace with may use $0, $1..$9 and ${name}");
    m_replaceButton = new QPushButton("&Replace", this);
    m_replaceButton->setGeometry(units.Rect(73, 58, 53, 14));
    m_cancelButton = new QPushButton("&Cancel", this);
    m_cancelButton->setGeometry(units.Rect(129, 58, 54, 14));

    // One filter serves both edits; CleanBox tells the find box from the replace box by pointer.
    // The filter is also a child of the dialog, but the destructor deletes it first.
    m_cleaner = new CleanOnFocusOut(this, [this](QLineEdit* box) { CleanBox(box); });
    for (QLineEdit* edit : {m_find, m_replace}) edit->installEventFilter(m_cleaner);
    // With auto-default off, neither button becomes the dialog's default just by taking the focus.
    for (QPushButton* button : {m_replaceButton, m_cancelButton}) button->setAutoDefault(false);
    connect(m_replaceButton, &QPushButton::clicked, this,
            [this] { OnCommand(IDC_REPLACE_BUTTON); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { OnCommand(IDCANCEL); });
    // A null pointer leaves the box unticked. The toggled signal is connected only after this, so
    // setting the first state does not write back through the pointer.
    m_regularExpression->setChecked(m_rememberedRegularExpression != nullptr &&
                                    *m_rememberedRegularExpression);
    connect(m_regularExpression, &QCheckBox::toggled, this,
            [this](bool on) { OnRegularExpressionToggled(on); });
    setTabOrder(m_find, m_replace);
    setTabOrder(m_replace, m_matchCase);
    setTabOrder(m_matchCase, m_regularExpression);
    setTabOrder(m_regularExpression, m_replaceButton);
    setTabOrder(m_replaceButton, m_cancelButton);
    setFixedSize(units.X(187), units.Y(76));
    m_find->setFocus();
}

void CReplaceDlg::CleanBox(QLineEdit* box) {
    // With the regular-expression box ticked, the find box is left as typed. Otherwise its text is
    // saved before cleaning so that ticking the box later can give it back. The replace box is
    // cleaned in every case, so "pic:" becomes "pic ".
    if (box == m_find) {
        if (m_regularExpression->isChecked()) return;
        m_findAsTyped = box->text();
    }
    box->setText(ToQString(CleanedName(FromQString(box->text()))));
}

// A pattern typed before the box was ticked was cleaned as a text when the
// focus left it; ticking the box gives it back as typed.
void CReplaceDlg::OnRegularExpressionToggled(bool on) {
    if (m_rememberedRegularExpression != nullptr) *m_rememberedRegularExpression = on;
    // The text is restored only while the box still shows exactly the cleaned form of the saved
    // text. An edit made after the cleaning is kept, and an empty saved text never restores
    // anything.
    if (on && !m_findAsTyped.isEmpty() &&
        m_find->text() == ToQString(CleanedName(FromQString(m_findAsTyped))))
        m_find->setText(m_findAsTyped);
}

// Only the Replace button is handled here; every other id, Cancel included, goes to
// CDialog::OnCommand.
bool CReplaceDlg::OnCommand(int id) {
    if (id == IDC_REPLACE_BUTTON) {
        OnReplaceClicked();
        return true;
    }
    return CDialog::OnCommand(id);
}

void CReplaceDlg::OnReplaceClicked() {
    const FindReplaceRequest request{FromQString(m_find->text()), FromQString(m_replace->text()),
                                     m_matchCase->isChecked(), m_regularExpression->isChecked()};
    // With an empty find text, the question is asked and no cell is touched.
    if (request.find.empty()) {
        MessageBox(this, "Find what?", "Question", MB_ICONQUESTION);
        return;
    }
    FindReplaceResult result;
    {
        // The wait cursor lives only for this block, so it is gone before any message box appears.
        const CWaitCursor wait;
        result = ReplaceInNewNames(*m_list, request);
    }
    // `replaced` is told only when the result carries no error. Any warning FindReplaceWarning
    // gives is shown afterwards, whether or not there was an error.
    if (result.error.empty() && replaced) replaced();
    if (const std::string warning = FindReplaceWarning(result); !warning.empty())
        MessageBox(this, warning, "Warning", MB_ICONWARNING);
}
