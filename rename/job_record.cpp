// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/job_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "platform/ascii.h"
#include "platform/file_ops.h"

namespace {

// A record's file is named prefix, stamp, "-", process id, then this end; a record still being
// written carries kPartialEnd until it is renamed.
constexpr std::string_view kRecordEnd = ".record";
constexpr std::string_view kPartialEnd = ".record.partial";
constexpr std::string_view kRenamePrefix = "job-";
constexpr std::string_view kUndoPrefix = "undo-";
// A longer line is not one this program writes: a name of 4095 bytes
// escaped, a folder path of 4095.
constexpr std::size_t kLongestLine = 64 * 1024;
// Bounds both one escaped name component and a whole folder path after unescaping.
constexpr std::size_t kLongestName = 4095;

// FNV-1a, 64 bits: the record's own check against damage.
class Check {
public:
    // Each byte is first mixed in with xor and then multiplied by the prime, so the value depends
    // on the order of the bytes as well as on the bytes themselves.
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001B3u;
        }
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
};


// Writes exactly `digits` lowercase digits, the most significant first: value 0x1f with 2 digits
// gives "1f", and 8 digits keep only the low 32 bits.
void AppendHex(std::string& out, std::uint64_t value, int digits) {
    static const char* hex = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 15];
}

// Turns any text into one field with no space: an empty text becomes "%-", and every byte outside
// the printable range, space and '%' among them, becomes '%' and two hex digits, so "a b" is
// written "a%20b".
void AppendEscaped(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += "%-";
        return;
    }
    const auto plain = [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; };
    for (const unsigned char c : text) {
        if (plain(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            AppendHex(out, c, 2);
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes AppendEscaped: "%-" gives the empty text, an empty field is refused, and a '%' without
// two hex digits after it, as in "ab%4", makes the field damaged.
bool Unescaped(std::string_view field, std::string& text) {
    text.clear();
    if (field == "%-") return true;
    if (field.empty()) return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        if (i + 2 >= field.size()) return false;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !text.empty();
}

template <class Number>
bool ReadNumber(std::string_view field, Number& value) {
    if (field.empty() || field.front() == '+') return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// Requires exactly `digits` digits and refuses uppercase ones, so a check can only be read in the
// form AppendHex writes it.
bool ReadHex(std::string_view field, std::uint64_t& value, std::size_t digits) {
    if (field.size() != digits) return false;
    value = 0;
    for (const char c : field) {
        const int v = HexValue(c);
        if (v < 0 || (c >= 'A' && c <= 'F')) return false;
        value = value * 16 + static_cast<std::uint64_t>(v);
    }
    return true;
}

void AppendNumber(std::string& out, std::int64_t value) {
    // 24 bytes fit the 20 digits of the largest 64-bit value and a minus sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// One path component: never a way out of its folder.
bool IsComponent(std::string_view name) {
    return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// An absolute folder path ending with "/", without "." or ".." components.
bool IsFolderPath(std::string_view path) {
    // Every part between two slashes must be non-empty, so "/" passes but "//" fails; "/home/a/"
    // is read as the parts "home" and "a".
    if (path.size() < 1 || path.size() > kLongestName || path.front() != '/' ||
        path.back() != '/' || path.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t start = 1; start < path.size();) {
        const std::size_t end = path.find('/', start);
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsFileSystemId(std::string_view id) {
    // The identifier must contain no space and no '%', so it is never split across fields and
    // escaping leaves it exactly as it was.
    if (!(id.starts_with("uuid:") || id.starts_with("fsid:") || id.starts_with("dev:")) ||
        id.size() > 200)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return c > 0x20 && c < 0x7F && c != '%'; });
}

char StepLetter(const PlanRow& row) {
    // 'm' starts a unit, 'c' starts a cycle and 'j' continues one; the uppercase letter marks a
    // row that has to be made writable, and RowLine reads the letters back the same way.
    const char letter = row.step == RowStep::StartsUnit    ? 'm'
                        : row.step == RowStep::StartsCycle ? 'c'
                                                           : 'j';
    return row.makeWritable ? AsciiUpper(letter) : letter;
}

// Writes a plan's text to `sink` in pieces of about `piece` bytes.
class PlanWriter {
public:
    // Keeps a reference to `sink`, so the function passed in must outlive the writer.
    PlanWriter(const std::function<void(std::string_view)>& sink, std::size_t piece)
        : sink_(sink), piece_(piece) {}

    // Writes the header, the optional undoes line and the folders first, then the rows that move
    // in the order the plan moves them, then every other row in list order, and finally the plan
    // line with the row and target counts and the check of every byte written before that line.
    void Write(const Plan& plan) {
        text_ = "quorvel-job 2 " + plan.kind + "\n";
        if (!plan.undoes.empty()) {
            text_ += "undoes ";
            AppendEscaped(text_, plan.undoes);
            text_ += '\n';
        }
        for (const PlanFolder& folder : plan.folders) Folder(folder);
        for (const std::uint32_t index : plan.order) Row(plan, index, StepLetter(plan.rows[index]));
        for (std::uint32_t index = 0; index < plan.rows.size(); ++index) {
            const RowPlan status = plan.rows[index].status;
            if (RowPlanMoves(status)) continue;
            // A row that keeps its name is written "k"; a failing row is written "f" followed by
            // its status number, so status 3 gives "f3".
            std::string kind = status == RowPlan::KeepsName ? "k" : "f";
            if (status != RowPlan::KeepsName) AppendNumber(kind, std::uint64_t(status));
            Row(plan, index, kind);
        }
        // The remaining text has to pass through Put before the plan line is built, so that the
        // check covers it; the plan line itself goes straight to the sink and is kept out of the
        // check, just as RecordReader keeps it out.
        Put();
        text_ = "plan ";
        AppendNumber(text_, std::uint64_t(plan.rows.size()));
        text_ += ' ';
        AppendNumber(text_, std::uint64_t(plan.targets.size()));
        text_ += ' ';
        AppendHex(text_, check_.Value(), 16);
        text_ += '\n';
        sink_(text_);
    }

private:
    // The check sees exactly the bytes sent to the sink, and each piece ends at a line feed.
    void Put() {
        check_.Add(text_);
        sink_(text_);
        text_.clear();
    }

    void Folder(const PlanFolder& folder) {
        text_ += "folder ";
        AppendEscaped(text_, folder.path);
        // An unusable folder is written with its path alone, two fields in all, and a usable one
        // with seven, the two counts FolderLine accepts.
        if (folder.usable) {
            text_ += ' ';
            AppendEscaped(text_, folder.place.fileSystem);
            text_ += ' ';
            AppendEscaped(text_, folder.place.pathInFileSystem);
            text_ += folder.place.stableInodes ? " 1 " : " 0 ";
            AppendNumber(text_, folder.device);
            text_ += ' ';
            AppendNumber(text_, folder.inode);
        }
        text_ += '\n';
    }

    template <class Kind>
    void Row(const Plan& plan, std::uint32_t index, const Kind& kind) {
        const PlanRow& row = plan.rows[index];
        // An "in" line is written only when a row's folder differs from the row before it; folder_
        // starts at -1, so the first row always gets one.
        if (static_cast<std::int64_t>(row.folder) != folder_) {
            folder_ = row.folder;
            text_ += "in ";
            AppendNumber(text_, std::uint64_t(row.folder));
            text_ += '\n';
        }
        text_ += kind;
        // Each row is written with its list index relative to the previous row, and a step of 1 is
        // left out: indexes 4, 5, 9, 2 give "+5", nothing, "+4", "-7".
        const std::int64_t delta = static_cast<std::int64_t>(index) - previous_;
        previous_ = index;
        if (delta != 1) {
            if (delta > 0) text_ += '+';
            AppendNumber(text_, delta);
        }
        text_ += ' ';
        AppendEscaped(text_, row.oldName);
        // The field counts depend on the row: a row that keeps its name has 3 fields, a failing
        // row 4, and a row that moves 5, its last field being the temporary name, which is written
        // unescaped.
        if (row.status != RowPlan::KeepsName) {
            text_ += ' ';
            AppendEscaped(text_, row.newName);
        }
        text_ += ' ';
        AppendNumber(text_, row.inode);
        if (RowPlanMoves(row.status)) {
            text_ += ' ';
            text_ += row.temporaryName.view();
        }
        text_ += '\n';
        // A target line comes right after its row, and the reader attaches it to the row it has
        // read last.
        if (RowPlanMoves(row.status) && row.target >= 0) {
            const PlanTarget& target = plan.targets[static_cast<std::size_t>(row.target)];
            text_ += "target ";
            AppendEscaped(text_, target.name);
            text_ += ' ';
            AppendNumber(text_, target.inode);
            text_ += ' ';
            AppendNumber(text_, target.changeTime);
            text_ += ' ';
            text_ += target.asideName.view();
            text_ += '\n';
        }
        // Pieces are handed on only at the end of a row, so no line is ever split between two
        // pieces.
        if (text_.size() >= piece_) Put();
    }

    const std::function<void(std::string_view)>& sink_;
    std::size_t piece_;
    std::string text_;
    Check check_;
    std::int64_t folder_ = -1;
    std::int64_t previous_ = -1;
};

// Reads a record line by line, trusting nothing.
class RecordReader {
public:
    // The job is reset to a fresh RecordedJob; if the record turns out damaged, the job keeps
    // whatever had been read by then.
    explicit RecordReader(RecordedJob& job) : job_(job) { job_ = RecordedJob(); }

    // False once the record is found damaged; `Damage()` says why.
    bool Line(std::string_view line);
    // Called at the end: `tornTail` is a last line without its line feed.
    bool End(bool tornTail);
    const std::string& Damage() const { return damage_; }

private:
    // Rows arrive in the order they move, so each keeps the list position decoded from its place
    // field until Finish puts the rows in list order.
    struct ReadRow {
        std::uint32_t listRow;
        PlanRow row;
    };

    bool Fail(std::string why) {
        damage_ = std::move(why);
        return false;
    }
    bool Header(std::string_view line);
    bool PlanLine(const std::array<std::string_view, 8>& f, std::size_t n, std::string_view line);
    bool FolderLine(const std::array<std::string_view, 8>& f, std::size_t n);
    bool RowLine(const std::array<std::string_view, 8>& f, std::size_t n);
    bool TargetLine(const std::array<std::string_view, 8>& f, std::size_t n);
    bool AppendedLine(const std::array<std::string_view, 8>& f, std::size_t n,
                      std::string_view line);
    bool Finish();
    bool Consistent();
    bool Name(std::string_view field, bool strict, const char*& name);

    RecordedJob& job_;
    std::string damage_;
    Check check_;
    bool header_ = false;
    // Set once the plan line has matched; from then on every line is read as an added line with
    // its own check.
    bool planWhole_ = false;
    bool othersStarted_ = false;  // rows that do not move have begun
    std::int64_t folder_ = -1;
    std::int64_t previous_ = -1;
    std::vector<ReadRow> read_;
    std::string scratch_;
};

// Splits on single spaces, so two spaces in a row give an empty field and "k a " gives "k", "a",
// "". It returns one more than the array holds when there are more than 8 fields.
std::size_t Split(std::string_view line, std::array<std::string_view, 8>& fields) {
    std::size_t n = 0;
    for (std::size_t start = 0; start <= line.size();) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        if (n == fields.size()) return n + 1;
        fields[n++] = line.substr(start, end - start);
        start = end + 1;
    }
    return n;
}

// The unescaped text must fit kLongestName and, when `strict` is set, be one path component;
// `name` is then set to what job_.plan.Keep returns for it.
bool RecordReader::Name(std::string_view field, bool strict, const char*& name) {
    if (!Unescaped(field, scratch_) || scratch_.size() > kLongestName) return false;
    if (strict && !IsComponent(scratch_)) return false;
    name = job_.plan.Keep(scratch_);
    return true;
}

// Every line before the plan line is added to the check before its kind is known, which mirrors
// the writer checking every byte of the lines it writes before that line.
bool RecordReader::Line(std::string_view line) {
    if (!header_) return Header(line);
    std::array<std::string_view, 8> f;
    const std::size_t n = Split(line, f);
    if (n > f.size()) return Fail("a line has too many fields");
    if (planWhole_) return AppendedLine(f, n, line);
    if (f[0] == "plan") return PlanLine(f, n, line);
    check_.Add(line);
    check_.Add("\n");
    if (f[0] == "folder") return FolderLine(f, n);
    if (f[0] == "target") return TargetLine(f, n);
    // Accepted only once and only in an undo record, and the job it names must be a rename
    // record's file name and not a path.
    if (f[0] == "undoes" && n == 2 && job_.plan.undoes.empty() && job_.plan.kind == "undo") {
        std::string name;
        if (!Unescaped(f[1], name) || !IsComponent(name) || !name.starts_with(kRenamePrefix) ||
            !name.ends_with(kRecordEnd))
            return Fail("the job it undoes is not named as a record");
        job_.plan.undoes = name;
        return true;
    }
    if (f[0] == "in" && n == 2) {
        std::uint32_t index = 0;
        if (!ReadNumber(f[1], index) || index >= job_.plan.folders.size())
            return Fail("a row is in a folder the record does not have");
        folder_ = index;
        return true;
    }
    return RowLine(f, n);
}

// The first line is always added to the check; only version 2 headers of the two kinds are
// accepted.
bool RecordReader::Header(std::string_view line) {
    header_ = true;
    check_.Add(line);
    check_.Add("\n");
    if (line == "quorvel-job 2 rename") return true;
    if (line == "quorvel-job 2 undo") {
        job_.plan.kind = "undo";
        return true;
    }
    return Fail("it does not begin as a job record");
}

bool RecordReader::FolderLine(const std::array<std::string_view, 8>& f, std::size_t n) {
    // Every folder line must come before the first row, and it must have either 2 fields (an
    // unusable folder) or 7 (a usable one).
    if (!read_.empty() || (n != 2 && n != 7)) return Fail("a folder line is malformed");
    PlanFolder folder;
    if (!Unescaped(f[1], folder.path) || !IsFolderPath(folder.path))
        return Fail("a folder is not an absolute path");
    if (n == 7) {
        folder.usable = true;
        if (!Unescaped(f[2], folder.place.fileSystem) ||
            !IsFileSystemId(folder.place.fileSystem) ||
            !Unescaped(f[3], folder.place.pathInFileSystem) ||
            !IsFolderPath(folder.place.pathInFileSystem) || (f[4] != "0" && f[4] != "1") ||
            !ReadNumber(f[5], folder.device) || !ReadNumber(f[6], folder.inode))
            return Fail("a folder's file system is malformed");
        folder.place.stableInodes = f[4] == "1";
    }
    job_.plan.folders.push_back(std::move(folder));
    return true;
}

bool RecordReader::RowLine(const std::array<std::string_view, 8>& f, std::size_t n) {
    if (folder_ < 0) return Fail("a row comes before its folder");
    std::string_view kind = f[0];
    ReadRow read{0, {}};
    PlanRow& row = read.row;
    row.folder = static_cast<std::uint32_t>(folder_);
    if (kind.empty()) return Fail("an empty line");
    const char letter = kind.front();
    kind.remove_prefix(1);
    // The letter of a row that moves sets its step and its writable mark; a row's status starts as
    // Renames, and a following target line turns it into DestroysExisting.
    const bool moves = std::string_view("mcjMCJ").find(letter) != std::string_view::npos;
    std::size_t fields = 0;
    if (moves) {
        // Rows that move are written before all other rows, so a moving row after a 'k' or 'f' row
        // means the record is out of order.
        if (othersStarted_) return Fail("a row that moves comes after one that does not");
        row.status = RowPlan::Renames;
        row.step = AsciiLower(letter) == 'm'   ? RowStep::StartsUnit
                   : AsciiLower(letter) == 'c' ? RowStep::StartsCycle
                                               : RowStep::Continues;
        row.makeWritable = letter != AsciiLower(letter);
        fields = 5;
    } else if (letter == 'k') {
        row.status = RowPlan::KeepsName;
        fields = 3;
    } else if (letter == 'f') {
        fields = 4;
        std::size_t digits = 0;
        while (digits < kind.size() && kind[digits] >= '0' && kind[digits] <= '9') ++digits;
        int status = 0;
        if (!ReadNumber(kind.substr(0, digits), status) || status >= kRowPlanCount ||
            !RowPlanFails(static_cast<RowPlan>(status)))
            return Fail("a failing row's status is unknown");
        row.status = static_cast<RowPlan>(status);
        kind.remove_prefix(digits);
    } else {
        return Fail("a line of an unknown kind");
    }
    if (!moves) othersStarted_ = true;
    if (n != fields) return Fail("a row has the wrong number of fields");
    // A row without a place field is one row after the previous row; an explicit "1" or "+1" is
    // refused, as the writer never writes one.
    std::int64_t delta = 1;
    if (!kind.empty()) {
        if (kind.front() == '+') kind.remove_prefix(1);
        if (!ReadNumber(kind, delta) || delta == 1) return Fail("a row's place is malformed");
    }
    // The place before is within [-1, INT32_MAX), so the sum cannot overflow.
    if (delta <= -INT32_MAX || delta >= INT32_MAX) return Fail("a row's place is out of range");
    // With the previous row at 9, "-7" puts this row at 2, while "-12" gives -3 and is refused.
    const std::int64_t listRow = previous_ + delta;
    if (listRow < 0 || listRow >= INT32_MAX) return Fail("a row's place is out of range");
    previous_ = listRow;
    read.listRow = static_cast<std::uint32_t>(listRow);
    // Only the names of a failing row are allowed to be more than one path component; they must
    // still unescape and fit kLongestName.
    const bool strict = !RowPlanFails(row.status);
    if (!Name(f[1], strict, row.oldName)) return Fail("a row's old name is not one file name");
    if (row.status == RowPlan::KeepsName) {
        row.newName = row.oldName;
    } else if (!Name(f[2], strict, row.newName)) {
        return Fail("a row's new name is not one file name");
    }
    // The file number is the third field of a row that keeps its name and the fourth of every
    // other row.
    if (!ReadNumber(f[row.status == RowPlan::KeepsName ? 2 : 3], row.inode))
        return Fail("a row's file number is malformed");
    if (moves && !row.temporaryName.Set(f[4]))
        return Fail("a row's temporary name is malformed");
    read_.push_back(read);
    return true;
}

bool RecordReader::TargetLine(const std::array<std::string_view, 8>& f, std::size_t n) {
    // A target line must follow a moving row that has no target yet; otherwise it cannot be
    // attached to a row.
    if (n != 5 || read_.empty() || !RowPlanMoves(read_.back().row.status) ||
        read_.back().row.target >= 0)
        return Fail("a target does not follow a row that moves");
    PlanTarget target;
    // The target's name has to be one component, and its aside name has to satisfy asideName.Set.
    if (!Name(f[1], true, target.name) || !ReadNumber(f[2], target.inode) ||
        !ReadNumber(f[3], target.changeTime) || !target.asideName.Set(f[4]))
        return Fail("a target is malformed");
    read_.back().row.target = static_cast<std::int32_t>(job_.plan.targets.size());
    read_.back().row.status = RowPlan::DestroysExisting;
    job_.plan.targets.push_back(target);
    return true;
}

bool RecordReader::PlanLine(const std::array<std::string_view, 8>& f, std::size_t n,
                            std::string_view) {
    std::uint64_t rows = 0;
    std::uint64_t targets = 0;
    std::uint64_t check = 0;
    // The counts must equal what was actually read and the check must match every line before this
    // one; only after that do Finish and Consistent run on the plan.
    if (n != 4 || !ReadNumber(f[1], rows) || !ReadNumber(f[2], targets) ||
        !ReadHex(f[3], check, 16))
        return Fail("the plan's last line is malformed");
    if (rows != read_.size() || targets != job_.plan.targets.size())
        return Fail("the plan does not have the rows it counts");
    if (check != check_.Value()) return Fail("the plan's check does not match its text");
    planWhole_ = true;
    return Finish() && Consistent();
}

// Puts the rows in list order and the moves in their order.
bool RecordReader::Finish() {
    Plan& plan = job_.plan;
    plan.rows.assign(read_.size(), PlanRow());
    std::vector<bool> seen(read_.size(), false);
    for (const ReadRow& read : read_) {
        if (read.listRow >= read_.size() || seen[read.listRow])
            return Fail("two rows have one place, or a place is missing");
        seen[read.listRow] = true;
        plan.rows[read.listRow] = read.row;
        if (RowPlanMoves(read.row.status)) plan.order.push_back(read.listRow);
    }
    read_ = {};
    // Every row starts as not failed; "failed" lines added after the plan line mark rows one by
    // one.
    job_.failed.assign(plan.rows.size(), false);
    return true;
}

// What the planner guarantees, checked again: each name in a folder taken by
// one row, each file moved by one row, temporary names apart from all of
// them, cycles of two rows or more.
bool RecordReader::Consistent() {
    const Plan& plan = job_.plan;
    std::vector<std::uint64_t> names;
    std::vector<std::uint64_t> temporaries;
    std::vector<std::uint64_t> files;
    // Each claim is reduced to a 64-bit key made from the folder index, a role letter and the
    // text. Old and new names get different roles, so one row's old name can equal another's new
    // name, as a chain of renames needs.
    const auto key = [](std::uint32_t folder, std::string_view name, char role) {
        Check check;
        check.Add(std::string_view(reinterpret_cast<const char*>(&folder), sizeof folder));
        check.Add(std::string_view(&role, 1));
        check.Add(name);
        return check.Value();
    };
    for (std::size_t k = 0; k < plan.order.size(); ++k) {
        const PlanRow& row = plan.rows[plan.order[k]];
        // The first move must start a unit, and every cycle has to go on to at least one
        // continuing row.
        if (k == 0 && row.step == RowStep::Continues) return Fail("the moves begin mid-unit");
        if (row.step == RowStep::StartsCycle &&
            (k + 1 == plan.order.size() || plan.rows[plan.order[k + 1]].step != RowStep::Continues))
            return Fail("a cycle of one row");
        if (!plan.folders[row.folder].usable) return Fail("a row moves in an unknown folder");
        if (std::string_view(row.oldName) == row.newName) return Fail("a row moves to its own name");
        names.push_back(key(row.folder, row.oldName, 'o'));
        names.push_back(key(row.folder, row.newName, 'n'));
        temporaries.push_back(key(row.folder, row.temporaryName.view(), 't'));
        files.push_back(key(row.folder, std::to_string(row.inode), 'i'));
        if (row.target < 0) continue;
        const PlanTarget& target = plan.targets[static_cast<std::size_t>(row.target)];
        // The target is compared with the row's new name without regard to ASCII case, so
        // "Photo.jpg" and "photo.jpg" count as the same name here.
        if (AsciiLowercased(target.name) != AsciiLowercased(row.newName))
            return Fail("a target is not at its row's new name");
        temporaries.push_back(key(row.folder, target.asideName.view(), 't'));
        files.push_back(key(row.folder, std::to_string(target.inode), 'i'));
    }
    // A row that keeps its name claims its name both as an old and as a new name, so no row that
    // moves can take it.
    for (const PlanRow& row : plan.rows) {
        if (row.status != RowPlan::KeepsName) continue;
        names.push_back(key(row.folder, row.oldName, 'o'));
        names.push_back(key(row.folder, row.newName, 'n'));
    }
    // Sorting each list is what lets adjacent_find find duplicates, and it also gets `names` ready
    // for the binary searches that follow.
    for (std::vector<std::uint64_t>* list : {&names, &temporaries, &files}) {
        std::sort(list->begin(), list->end());
        if (std::adjacent_find(list->begin(), list->end()) != list->end())
            return Fail("two rows claim one name or one file");
    }
    // A temporary name is nobody's old or new name.
    for (const std::uint32_t index : plan.order) {
        const PlanRow& row = plan.rows[index];
        for (const char role : {'o', 'n'}) {
            if (std::binary_search(names.begin(), names.end(),
                                   key(row.folder, row.temporaryName.view(), role)))
                return Fail("a temporary name is a name of the plan");
        }
    }
    return true;
}

bool RecordReader::AppendedLine(const std::array<std::string_view, 8>& f, std::size_t n,
                                std::string_view line) {
    std::uint64_t check = 0;
    // The last field holds 8 hex digits of LineCheck over the line up to its last space, as in
    // "failed 3 " followed by the check.
    const std::size_t space = line.rfind(' ');
    if (n < 2 || space == std::string_view::npos || !ReadHex(f[n - 1], check, 8) ||
        check != LineCheck(line.substr(0, space)))
        return Fail("an added line's check does not match");
    const std::string_view word = f[0];
    std::uint32_t row = 0;
    // A row number counts only when there are at least 3 fields and it is below the number of
    // rows; each branch below then checks the field count for its own word.
    const bool hasRow = n >= 3 && ReadNumber(f[1], row) && row < job_.plan.rows.size();
    // The assignment sets the flag and returns true.
    if (word == "finished" && n == 2) return job_.finished = true;
    if (word == "undone" && n == 2) return job_.undone = true;
    if (word == "failed" && n == 3 && hasRow && RowPlanMoves(job_.plan.rows[row].status)) {
        job_.failed[row] = true;
        return true;
    }
    // A "temporary" or "aside" line replaces the name drawn earlier; if Set refuses the new name,
    // the line falls through to the failure at the end.
    if (word == "temporary" && n == 4 && hasRow && RowPlanMoves(job_.plan.rows[row].status) &&
        job_.plan.rows[row].temporaryName.Set(f[2]))
        return true;
    if (word == "aside" && n == 4 && hasRow && job_.plan.rows[row].target >= 0 &&
        job_.plan.targets[static_cast<std::size_t>(job_.plan.rows[row].target)].asideName.Set(
            f[2]))
        return true;
    // A placed name records where a file was left instead of its new name, and it must be one path
    // component.
    if (word == "placed" && n == 4 && hasRow && RowPlanMoves(job_.plan.rows[row].status)) {
        std::string name;
        if (!Unescaped(f[2], name) || !IsComponent(name)) return Fail("a placed name is malformed");
        job_.placed.push_back({row, name});
        return true;
    }
    return Fail("an added line is malformed");
}

bool RecordReader::End(bool tornTail) {
    if (!damage_.empty()) return false;
    // A torn last line after the plan was never flushed whole: what it
    // announced never happened.
    if (!planWhole_) return Fail(tornTail || header_ ? "the plan is not whole" : "it is empty");
    return true;
}

// Nanoseconds since the epoch, zero-padded to 20 digits, so that names sort by time as plain text;
// the process id keeps two processes that start in the same nanosecond apart, as in
// "job-00000000000000000123-42.record".
std::string RecordName(std::string_view prefix) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto nanoseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                             static_cast<std::uint64_t>(now.tv_nsec);
    std::string stamp = std::to_string(nanoseconds);
    stamp.insert(0, 20 - std::min<std::size_t>(20, stamp.size()), '0');
    return std::string(prefix) + stamp + "-" + std::to_string(getpid()) + std::string(kRecordEnd);
}

// The time part of a record's name, by which records of both kinds sort.
std::string_view Stamp(std::string_view path) {
    // Everything after the first dash of the file name is kept, so records with either prefix
    // compare by their padded time first.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dash = name.find('-');
    return dash == std::string_view::npos ? name : name.substr(dash + 1);
}

// Creates the folders of `path` that are missing; each new one's parent is
// flushed, so that the record's folder is there after a power cut.
int MakeFolders(const std::string& path) {
    // Every slash after the first one ends a folder to create, so "/a/b/" makes "/a" and then
    // "/a/b"; a name that already exists has to be a folder.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) == 0) {
            if (const int error = SyncFolder(folder.substr(0, folder.rfind('/') + 1)))
                return error;
        } else if (errno != EEXIST) {
            return errno;
        } else {
            struct stat info {};
            if (stat(folder.c_str(), &info) != 0) return errno;
            if (!S_ISDIR(info.st_mode)) return ENOTDIR;
        }
    }
    return 0;
}

std::vector<std::string> NamesIn(const std::string& folder, std::string_view prefix,
                                 std::string_view end) {
    std::vector<std::string> paths;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list. The paths returned are `folder` followed
    // by the entry's name, sorted oldest first.
    if (dir == nullptr) return paths;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.starts_with(prefix) && name.ends_with(end)) paths.push_back(folder + entry->d_name);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return Stamp(a) < Stamp(b); });
    return paths;
}

// Returns the first error, from the write or from the flush, and 0 when both succeed.
int AppendToRecord(int fd, const std::string& path, std::string_view lines) {
    if (const int error = WriteAll(fd, path, lines)) return error;
    return SyncFile(fd, path);
}

// Adds a space, 8 hex digits of the line's check and a line feed, so "finished" becomes "finished
// " followed by its check and "\n".
std::string CheckedLine(std::string line) {
    const std::uint32_t check = LineCheck(line);
    line += ' ';
    AppendHex(line, check, 8);
    line += '\n';
    return line;
}

// Whether the open record's last bytes are one of `lines`.
bool EndsWithLine(int fd, std::initializer_list<std::string> lines) {
    struct stat info {};
    // Only the last 32 bytes are read: a file shorter than that never matches, and a line can only
    // be found if it fits in those 32 bytes.
    if (fstat(fd, &info) != 0 || info.st_size < 32) return false;
    char tail[32];
    if (pread(fd, tail, sizeof tail, info.st_size - 32) != 32) return false;
    const std::string_view end(tail, sizeof tail);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return end.ends_with(line); });
}

// Keeps the newest records until kKeptJobRecords of them are in effect (an
// undone job is not) and drops the finished ones older than that.
void DropOldest(std::string_view prefix) {
    // Goes from newest to oldest. A record that cannot be locked is counted as in effect, an
    // undone one is not counted, and a finished one is deleted once kKeptJobRecords newer ones are
    // in effect.
    const std::vector<std::string> records = NamesIn(JobRecordFolder(), prefix, kRecordEnd);
    std::size_t inEffect = 0;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        int fd = -1;
        if (LockJobRecord(*record, fd) != 0) {
            ++inEffect;  // a job still running
            continue;
        }
        // An unfinished record waits for its recovery.
        if (inEffect >= kKeptJobRecords && EndsFinished(fd)) {
            unlink(record->c_str());
        } else if (!EndsWithLine(fd, {CheckedLine("undone")})) {
            ++inEffect;
        }
        close(fd);
    }
}

}  // namespace

std::uint64_t PlanCheck(std::string_view text) {
    Check check;
    check.Add(text);
    return check.Value();
}

std::uint32_t LineCheck(std::string_view line) {
    // Folds the 64-bit check into 32 bits by xoring its two halves.
    const std::uint64_t check = PlanCheck(line);
    return static_cast<std::uint32_t>(check ^ (check >> 32));
}

int RecordedJob::Renamed() const {
    int renamed = 0;
    // Counts the rows that move and are not marked failed.
    for (const std::uint32_t index : plan.order) renamed += !failed[index];
    return renamed;
}

bool RecordedJob::WasRenamed(std::uint32_t row) const {
    return RowPlanMoves(plan.rows[row].status) && !failed[row];
}

bool RecordedJob::WasMoved(std::uint32_t row) const {
    if (WasRenamed(row)) return true;
    // A row also counts as moved when a placed line says where its file went.
    return std::any_of(placed.begin(), placed.end(),
                       [&](const Placed& other) { return other.row == row; });
}

std::string_view RecordedJob::NameNow(std::uint32_t row) const {
    // The first placed line for the row wins; without one the row's new name is returned.
    for (const Placed& other : placed) {
        if (other.row == row) return other.name;
    }
    return plan.rows[row].newName;
}

std::string RecordText(const Plan& plan) {
    std::string text;
    const std::function<void(std::string_view)> sink = [&](std::string_view piece) {
        text += piece;
    };
    // SIZE_MAX as the piece size means Put only runs once, so the sink receives the whole plan
    // text in one call.
    PlanWriter(sink, SIZE_MAX).Write(plan);
    return text;
}

bool ParseJobRecord(std::string_view text, RecordedJob& job, std::string* damage) {
    RecordReader reader(job);
    bool ok = true;
    std::size_t start = 0;
    // Stops at the first damaged line; text after the last line feed is passed to End as a torn
    // tail.
    for (std::size_t end; ok && (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1)
        ok = reader.Line(text.substr(start, end - start));
    ok = ok && reader.End(start < text.size());
    if (!ok && damage != nullptr) *damage = reader.Damage();
    return ok;
}

int ReadJobRecord(const std::string& path, RecordedJob& job, std::string* damage) {
    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps the open from waiting on a special
    // file; the fstat check then accepts only a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return errno;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return EINVAL;
    }
    RecordReader reader(job);
    std::string pending;
    std::vector<char> buffer(256 * 1024);
    bool ok = true;
    int error = 0;
    while (ok) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        // A line split between two reads is joined in `pending` before it is handed to the reader.
        for (std::size_t end; ok && (end = chunk.find('\n')) != std::string_view::npos;) {
            if (pending.empty()) {
                ok = reader.Line(chunk.substr(0, end));
            } else {
                pending.append(chunk.substr(0, end));
                ok = reader.Line(pending);
                pending.clear();
            }
            chunk.remove_prefix(end + 1);
        }
        pending.append(chunk);
        // A line that grows beyond kLongestLine stops the read without the reader having recorded
        // any damage, which is why that case is reported as "a line is too long".
        if (ok && pending.size() > kLongestLine) ok = false;
    }
    close(fd);
    // Gives errno for a failed read, EBADMSG for a damaged record, and 0 when the record is whole.
    if (error != 0) return error;
    if (ok) ok = reader.End(!pending.empty());
    if (ok) return 0;
    if (damage != nullptr)
        *damage = reader.Damage().empty() ? "a line is too long" : reader.Damage();
    return EBADMSG;
}

std::string JobRecordFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // XDG_STATE_HOME is used only when it is an absolute path; otherwise the folder is under HOME,
    // and with HOME unset it becomes "/.local/state/quorvel/".
    if (state != nullptr && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/state";
    }
    if (base.empty() || base.back() != '/') base += '/';
    return base + "quorvel/";
}

std::vector<std::string> ListJobRecords() {
    return NamesIn(JobRecordFolder(), kRenamePrefix, kRecordEnd);
}

std::vector<std::string> ListAllJobRecords() {
    std::vector<std::string> all = ListJobRecords();
    for (std::string& undo : NamesIn(JobRecordFolder(), kUndoPrefix, kRecordEnd))
        all.push_back(std::move(undo));
    // A stable sort on the time stamp merges the two sorted lists into one, oldest first.
    std::stable_sort(all.begin(), all.end(),
                     [](const std::string& a, const std::string& b) { return Stamp(a) < Stamp(b); });
    return all;
}

JobRecord::~JobRecord() { Close(); }

int JobRecord::Begin(const Plan& plan) {
    // The steps run in order: create the folder, create the partial file exclusively and lock it,
    // write the plan in 1 MiB pieces, flush it, rename it to the record's name, and flush the
    // folder. Any error removes the partial file and closes the record.
    Close();
    const std::string folder = JobRecordFolder();
    if (const int error = MakeFolders(folder)) return error;
    path_ = folder + RecordName(plan.kind == "undo" ? kUndoPrefix : kRenamePrefix);
    const std::string partial = path_ + ".partial";
    fd_ = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return errno;
    flock(fd_, LOCK_EX);

    int error = 0;
    const std::function<void(std::string_view)> sink = [&](std::string_view piece) {
        // After the first write error the remaining pieces are not written, and that first error
        // is the one reported.
        if (error == 0) error = WriteAll(fd_, partial, piece);
    };
    PlanWriter(sink, 1024 * 1024).Write(plan);
    if (error == 0) error = SyncFile(fd_, partial);
    // Only a whole, flushed plan takes a record's name.
    if (error == 0) error = InjectedFault(FileOp::Move, path_);
    if (error == 0 && rename(partial.c_str(), path_.c_str()) != 0) error = errno;
    if (error == 0) error = SyncFolder(folder);
    if (error != 0) {
        unlink(partial.c_str());
        Close();
    }
    return error;
}

// Takes ownership of `fd`. Only the last kLongestLine + 1 bytes are looked at, so a final line
// without a line feed is cut off only if an earlier line feed lies within them, as in "...\nfailed
// 3 ab", which is cut back to just after the "\n".
void JobRecord::Adopt(const std::string& path, int fd) {
    Close();
    path_ = path;
    fd_ = fd;
    // A last line without its line feed was never flushed whole; lines
    // appended now must not run on from it.
    struct stat info {};
    if (fstat(fd_, &info) != 0 || info.st_size == 0) return;
    const off_t size = info.st_size;
    std::string tail(static_cast<std::size_t>(std::min<off_t>(size, kLongestLine + 1)), '\0');
    const off_t start = size - static_cast<off_t>(tail.size());
    if (pread(fd_, tail.data(), tail.size(), start) != static_cast<ssize_t>(tail.size()) ||
        tail.back() == '\n')
        return;
    const std::size_t lastLine = tail.rfind('\n');
    if (lastLine != std::string::npos && ftruncate(fd_, start + static_cast<off_t>(lastLine) + 1) == 0)
        SyncFile(fd_, path_);
}

void JobRecord::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

int JobRecord::AppendLine(std::string line) {
    // A record that is not open, because it was never begun, was closed or failed to begin,
    // returns EBADF.
    if (fd_ < 0) return EBADF;
    return AppendToRecord(fd_, path_, CheckedLine(std::move(line)));
}

int JobRecord::NoteTemporaryName(std::uint32_t row, std::string_view name) {
    // The name is written unescaped; when the record is read, temporaryName.Set accepts or refuses
    // it.
    return AppendLine("temporary " + std::to_string(row) + " " + std::string(name));
}

int JobRecord::NoteAsideName(std::uint32_t row, std::string_view name) {
    return AppendLine("aside " + std::to_string(row) + " " + std::string(name));
}

int JobRecord::Finish(const Plan& plan, const JobOutcome& outcome) {
    // Every moving row that was not renamed gets a failed line, rows that never ran included. A
    // placed line is written only for a file under a visible name, not for a temporary name or a
    // kept target. All these lines and the finished mark go out in one write and one flush.
    if (fd_ < 0) return EBADF;
    std::string lines;
    for (const std::uint32_t index : plan.order) {
        if (outcome.rows[index].outcome != RowOutcome::Renamed)
            lines += CheckedLine("failed " + std::to_string(index));
    }
    for (const JobOutcome::Elsewhere& elsewhere : outcome.elsewhere) {
        if (elsewhere.temporary || elsewhere.target) continue;
        std::string line = "placed " + std::to_string(elsewhere.row) + " ";
        AppendEscaped(line, elsewhere.name);
        lines += CheckedLine(std::move(line));
    }
    lines += CheckedLine("finished");
    const int error = AppendToRecord(fd_, path_, lines);
    // The record is closed and the old records are dropped even when the write failed.
    Close();
    DropOldJobRecords();
    return error;
}

int JobRecord::MarkUndone() { return AppendLine("undone"); }

int LockJobRecord(const std::string& path, int& fd) {
    // The lock is exclusive and does not wait, so a record another process still holds returns
    // that error right away, with `fd` at -1; on success the caller owns `fd`.
    fd = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        fd = -1;
        return error;
    }
    return 0;
}

bool EndsFinished(int fd) {
    // Records of the current format end with a checked mark. Records of the first format,
    // recognised by their first bytes, end with bare marks.
    if (EndsWithLine(fd, {CheckedLine("finished"), CheckedLine("undone")})) return true;
    // Records of Quorvel's first format end with bare marks; they are kept as
    // they were until they are dropped in turn.
    constexpr std::string_view kFirstFormat = "quorvel-job 1 ";
    char head[kFirstFormat.size()];
    return pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
           std::string_view(head, sizeof head) == kFirstFormat &&
           EndsWithLine(fd, {"\nfinished\n", "\nundone\n"});
}

std::string SetDamagedRecordAside(const std::string& path) {
    // The record keeps its name inside "damaged/". If that folder or the no-replace move fails,
    // the original path is returned and the record stays where it was.
    const std::string folder = JobRecordFolder() + "damaged/";
    if (MakeFolders(folder) != 0) return path;
    const std::string moved = folder + path.substr(path.rfind('/') + 1);
    if (MoveNoReplace(path, moved) != 0) return path;
    SyncFolder(JobRecordFolder());
    return moved;
}

void DropOldJobRecords() {
    // A partial record that can still be locked has no writer left, so it is removed; one that
    // cannot be locked is skipped because Begin still holds it.
    for (const std::string& partial :
         NamesIn(JobRecordFolder(), "", kPartialEnd)) {
        int fd = -1;
        if (LockJobRecord(partial, fd) != 0) continue;
        unlink(partial.c_str());  // its job died before a file moved
        close(fd);
    }
    DropOldest(kRenamePrefix);
    DropOldest(kUndoPrefix);
}
