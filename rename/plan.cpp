// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/plan.h"

#include <cstring>
#include <ctime>
#include <random>
#include <set>

namespace {

// One generator is shared by every caller and seeded from the clock on first use;
// SeedRandomFileNames reseeds this same object, so the letters can be repeated.
std::minstd_rand& Letters() {
    static std::minstd_rand letters(static_cast<unsigned>(std::time(nullptr)));
    return letters;
}

// Taking the value modulo 26 picks one of the lowercase letters 'a' to 'z'.
char RandomLetter() { return static_cast<char>('a' + Letters()() % 26); }

// Names are compared by content, not by pointer, because each plan keeps its own copies in its
// NameStore. Step, makeWritable and temporaryName count only for rows that move, so what a failing
// row holds in them never makes two plans differ.
bool SameRow(const PlanRow& x, const PlanRow& y) {
    return std::strcmp(x.oldName, y.oldName) == 0 && std::strcmp(x.newName, y.newName) == 0 &&
           x.inode == y.inode && x.folder == y.folder && x.target == y.target &&
           x.status == y.status &&
           (!RowPlanMoves(x.status) || (x.step == y.step && x.makeWritable == y.makeWritable &&
                                         x.temporaryName == y.temporaryName));
}

// Target names are also compared by content rather than by pointer.
bool SameTarget(const PlanTarget& x, const PlanTarget& y) {
    return std::strcmp(x.name, y.name) == 0 && x.inode == y.inode &&
           x.changeTime == y.changeTime && x.asideName == y.asideName;
}

}  // namespace

std::string RandomFileName(std::uint8_t nameLength, std::uint8_t extensionLength) {
    // Zero lengths fall back to 8 and 3, the same twelve-character shape that DrawnName::Draw
    // makes and TemporaryShaped accepts.
    if (nameLength == 0) nameLength = 8;
    if (extensionLength == 0) extensionLength = 3;
    std::string name;
    for (int i = 0; i < nameLength; ++i) name += RandomLetter();
    name += '.';
    for (int i = 0; i < extensionLength; ++i) name += RandomLetter();
    return name;
}

void SeedRandomFileNames(unsigned seed) { Letters().seed(seed); }

void DrawnName::Draw() {
    // Fills indices 0 to 7 with letters, 8 with the full stop, 9 to 11 with letters and 12 with
    // the terminator, so text always holds a 12-character name.
    for (int i = 0; i < 8; ++i) text[i] = RandomLetter();
    text[8] = '.';
    for (int i = 9; i < 12; ++i) text[i] = RandomLetter();
    text[12] = '\0';
}

bool DrawnName::Set(std::string_view name) {
    // Only a name that passes TemporaryShaped is copied, so exactly 12 bytes are read from it;
    // otherwise text is left as it was.
    if (!TemporaryShaped(name)) return false;
    std::memcpy(text, name.data(), 12);
    text[12] = '\0';
    return true;
}

bool TemporaryShaped(std::string_view name) {
    // Accepts exactly 12 characters, with a full stop at index 8 and ASCII letters of either case
    // everywhere else. "abcdefgh.txt" passes; "abcdefg.txt" (11 characters) and "abcdefgh1txt" (no
    // stop at 8) do not.
    if (name.size() != 12 || name[8] != '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i != 8 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

const char* RowPlanText(RowPlan plan) {
    switch (plan) {
        case RowPlan::Renames:
            return "renames";
        case RowPlan::KeepsName:
            return "keeps its name";
        case RowPlan::DestroysExisting:
            return "destroys an existing file";
        case RowPlan::FailsDuplicate:
            return "fails: another row has this name";
        case RowPlan::FailsInvalidName:
            return "fails: invalid name";
        case RowPlan::FailsNotRegular:
            return "fails: not a regular file";
        case RowPlan::FailsNotFound:
            return "fails: file not found";
        case RowPlan::FailsListedTwice:
            return "fails: listed twice";
        case RowPlan::FailsCannotCheck:
            return "fails: cannot be checked";
        case RowPlan::FailsListedFileHasName:
            return "fails: a listed file has this name";
        case RowPlan::FailsFolderHasName:
            return "fails: a folder or special file has this name";
        case RowPlan::FailsExistingFile:
            return "fails: an existing file has this name";
        case RowPlan::FailsNameStaysTaken:
            return "fails: the name stays taken";
        case RowPlan::FailsNameTooLong:
            return "fails: name too long";
        case RowPlan::FailsChangedSince:
            return "fails: renamed or replaced since";
        case RowPlan::FailsTagError:
            return "fails: a tag could not be evaluated";
        case RowPlan::FailsFolderBusy:
            return "fails: another job is renaming files in this folder";
    }
    // Reached only for a value that matches no enumerator.
    return "fails";
}

int Plan::ExistingTargets() const {
    // Two names of one file count once.
    std::set<std::pair<std::uint32_t, std::uint64_t>> counted;
    for (const PlanRow& row : rows) {
        // Only rows that destroy an existing file count. Each is keyed by its folder index and its
        // target's inode, so two rows reaching the same file in one folder add one.
        if (row.target >= 0 && row.status == RowPlan::DestroysExisting)
            counted.emplace(row.folder, targets[static_cast<std::size_t>(row.target)].inode);
    }
    return static_cast<int>(counted.size());
}

int Plan::Failing() const {
    int failing = 0;
    // RowPlanFails converts to 0 or 1, so the sum is the number of rows whose status is not
    // Renames, KeepsName or DestroysExisting.
    for (const PlanRow& row : rows) failing += RowPlanFails(row.status);
    return failing;
}

bool operator==(const Plan& a, const Plan& b) {
    // Cheap checks come first: kind, undoes, folders, both sizes and the move order. Row and
    // target contents are compared only when all of these agree.
    if (a.kind != b.kind || a.undoes != b.undoes || a.folders != b.folders ||
        a.rows.size() != b.rows.size() || a.targets.size() != b.targets.size() ||
        a.order != b.order)
        return false;
    // Rows and targets are compared position by position, so the same rows in another list order
    // make the plans differ.
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (!SameRow(a.rows[i], b.rows[i])) return false;
    }
    for (std::size_t i = 0; i < a.targets.size(); ++i) {
        if (!SameTarget(a.targets[i], b.targets[i])) return false;
    }
    return true;
}
