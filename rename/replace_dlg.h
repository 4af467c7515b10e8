// SPDX-License-Identifier: GPL-3.0-or-later
// The Replace dialog: replaces a text, or every match of a regular
// expression, in the New cell of every row, matching letter case or not. Its
// edits last until the next refresh of the list.
#pragma once

#include <QString>
#include <functional>

#include "platform/dialog.h"
#include "platform/list_ctrl.h"
#include "rename/find_replace.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

inline constexpr int IDC_FIND_TEXT = 1005;
inline constexpr int IDC_REPLACE_TEXT = 1006;
inline constexpr int IDC_REPLACE_BUTTON = 1007;
inline constexpr int IDC_MATCH_CASE = 1008;
inline constexpr int IDC_REGULAR_EXPRESSION = 1009;

class CReplaceDlg : public CDialog {
public:
    // `regularExpression`, when given, is the remembered state of the
    // "Regular expression" box: read when the dialog opens, kept up to date.
    CReplaceDlg(CListCtrl* list, QWidget* parent, bool* regularExpression = nullptr);
    ~CReplaceDlg() override;

    bool OnCommand(int id) override;
    void OnReplaceClicked();

    QLineEdit* FindBox() const { return m_find; }
    QLineEdit* ReplaceBox() const { return m_replace; }
    QCheckBox* MatchCase() const { return m_matchCase; }
    QCheckBox* RegularExpression() const { return m_regularExpression; }
    QPushButton* ReplaceButton() const { return m_replaceButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    // Told after each replacement in the New cells.
    std::function<void()> replaced;

private:
    void CreateControls();
    // Replaces the characters a file name may not hold by spaces; a pattern
    // is no part of a name and keeps them.
    void CleanBox(QLineEdit* box);
    void OnRegularExpressionToggled(bool on);

    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_regularExpression = nullptr;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QObject* m_cleaner = nullptr;
    CListCtrl* m_list;
    bool* m_rememberedRegularExpression;
    QString m_findAsTyped;  // the find text before its last cleaning
};
