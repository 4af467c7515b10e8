// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/combo_box.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace {

// The list gets four entries whose middle two differ only in letter case. This shows which of them
// a search finds first from a given start.
class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* entry : {"${id}.${ext}", "Photo-${i}", "photo-${I}", "x"})
            combo_.AddString(entry);
    }
    QWidget parent_;
    // combo_ is declared after parent_, so it is built with an existing parent and destroyed
    // before it.
    CComboBox combo_{&parent_};
};

// The search begins after the given index and wraps round the list, and -1 starts it from the top.
// From 1 it finds entry 2, and from 2 it wraps back to 1. Only whole entries match, so "photo"
// gives CB_ERR.
TEST_F(ComboBoxTest, FindStringExactIgnoresAsciiCaseOverTheWholeList) {
    EXPECT_EQ(combo_.FindStringExact(-1, "PHOTO-${i}"), 1);
    EXPECT_EQ(combo_.FindStringExact(1, "PHOTO-${i}"), 2);
    EXPECT_EQ(combo_.FindStringExact(2, "PHOTO-${i}"), 1);
    EXPECT_EQ(combo_.FindStringExact(-1, "photo"), CComboBox::CB_ERR);
    EXPECT_EQ(combo_.FindStringExact(-1, "X"), 3);
}

// InsertString and DeleteString touch only the list. After inserting at 0 and deleting index 2,
// there are four entries and the typed text is unchanged. An insert index past the end returns
// CB_ERR.
TEST_F(ComboBoxTest, ListChangesLeaveTheEditFieldAlone) {
    combo_.SetWindowText("typed");
    combo_.InsertString(0, "first");
    combo_.DeleteString(2);
    EXPECT_EQ(combo_.GetWindowText(), "typed");
    EXPECT_EQ(combo_.GetLBText(0), "first");
    EXPECT_EQ(combo_.GetCount(), 4);
    EXPECT_EQ(combo_.InsertString(9, "beyond"), CComboBox::CB_ERR);
}

// SetCurSel overwrites the typed text with the chosen entry, and ResetContent empties both the
// list and the edit field.
TEST_F(ComboBoxTest, SelectingCopiesTheEntryAndResetEmptiesAll) {
    combo_.SetWindowText("typed");
    EXPECT_EQ(combo_.SetCurSel(1), 1);
    EXPECT_EQ(combo_.GetWindowText(), "Photo-${i}");
    EXPECT_EQ(combo_.GetCurSel(), 1);
    combo_.ResetContent();
    EXPECT_EQ(combo_.GetCount(), 0);
    EXPECT_EQ(combo_.GetWindowText(), "");
}

// Pressing Return in the line edit adds nothing to the list, and the widget has no completer.
TEST_F(ComboBoxTest, NeverInsertsWhatIsTyped) {
    combo_.Widget()->lineEdit()->setText("new entry");
    emit combo_.Widget()->lineEdit()->returnPressed();
    EXPECT_EQ(combo_.GetCount(), 4);
    EXPECT_EQ(combo_.Widget()->completer(), nullptr);
}

}  // namespace

namespace {

// Histories hold each text once ignoring letter case, in every language.
TEST(ComboBoxCase, FindStringExactIgnoresTheCaseOfEveryLanguage) {
    QWidget parent;
    CComboBox combo(&parent);
    for (const char* entry : {"Été-${i}", "ΦΩΤΟ-${i}", "Фото", "caf\xE9"}) combo.AddString(entry);
    EXPECT_EQ(combo.FindStringExact(-1, "été-${i}"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, "ÉTÉ-${I}"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, "φωτο-${i}"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, "ФОТО"), 2);
    // A byte that is no character matches only itself.
    EXPECT_EQ(combo.FindStringExact(-1, "CAF\xE9"), 3);
    // The ASCII letters before the byte are still folded, since "CAF" found "caf" above. The byte
    // itself must be the same: replacing it with another byte gives CB_ERR.
    EXPECT_EQ(combo.FindStringExact(-1, "caf\xC9"), CComboBox::CB_ERR);
}

}  // namespace
