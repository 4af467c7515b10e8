// SPDX-License-Identifier: GPL-3.0-or-later
// The record of a rename job: its plan written out, so that a job cut short
// by a crash can be finished, and a finished job undone, from any later
// process. Reading a record gives the plan back.
//
// Each job has a file of its own under $XDG_STATE_HOME/quorvel/ (by default
// ~/.local/state/quorvel/): job-<time>-<pid>.record for a rename,
// undo-<time>-<pid>.record for an undo. The plan is written whole and flushed
// under a temporary name before the first file moves, then takes the
// record's name; the record stays locked (flock) while its job runs; lines
// appended later are flushed before what they announce happens.
//
// The format is plain text, one entry a line, fields separated by spaces;
// every byte of a name outside the printable ASCII range, "%" and the space
// are written as "%XX" (an empty name as "%-"), so any name round-trips:
//
//   quorvel-job 2 <kind>                     kind: rename or undo
//   undoes <record file name>                an undo: the job it takes back
//   folder <path> <file system> <path in it> <stable inodes: 0|1> <device> <inode>
//   folder <path>                            a folder that could not be opened
//   in <folder>                              the rows below are in this folder
//   <step>[<±n>] <old> <new> <inode> <temporary>   a row that moves
//   target <name> <inode> <change time> <aside>    the existing file the row above destroys
//   k[<±n>] <old> <inode>                    a row that keeps its name
//   f<status>[<±n>] <old> <new> <inode>      a row that fails
//   plan <rows> <targets> <check>            the plan above is whole
//   temporary <row> <name> <check>           a temporary name drawn again
//   aside <row> <name> <check>               an aside name drawn again
//   failed <row> <check>                     a row that did not get its new name
//   placed <row> <name> <check>              ... whose file has this other name
//   finished <check>
//   undone <check>
//
// Rows that move come first, in the order they move: step m starts a unit,
// c starts a cycle, j continues the unit (M, C, J: the file is made writable
// first). A row's place in the list is the previous row's plus one, or plus
// the number after its step. Checks are FNV-1a hashes of what they follow
// (16 hex digits for the plan, 8 for a line). A last line without its line
// feed was never flushed, and is ignored.
//
// A record is untrusted: anything that does not read exactly so, a name that
// is not one path component, a folder that is not absolute, a number out of
// range, a plan that contradicts itself, and the record is damaged and never
// acted on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rename/executor.h"
#include "rename/plan.h"

// How many records of each kind are kept in effect (an undone job is not);
// older finished ones are dropped.
inline constexpr std::size_t kKeptJobRecords = 10;

// The checks against damage: of everything before the "plan" line, and of a
// line after it (without its check field).
std::uint64_t PlanCheck(std::string_view text);
std::uint32_t LineCheck(std::string_view line);

// The folder of the records (created on demand), ending with "/".
std::string JobRecordFolder();

// The records in the folder, oldest first (full paths): the renames', or
// every one (renames and undos).
std::vector<std::string> ListJobRecords();
std::vector<std::string> ListAllJobRecords();

// What a record says.
struct RecordedJob {
    Plan plan;
    bool finished = false;
    bool undone = false;
    std::vector<bool> failed;  // beside plan.rows: did not get the new name
    struct Placed {
        std::uint32_t row;
        std::string name;
    };
    std::vector<Placed> placed;

    // The rows the job renamed, with the name each file has now.
    int Renamed() const;
    std::string_view NameNow(std::uint32_t row) const;
    bool WasRenamed(std::uint32_t row) const;
    // Renamed, or given a name of its own when it could take neither name.
    bool WasMoved(std::uint32_t row) const;
};

// The text of a plan as its record begins.
std::string RecordText(const Plan& plan);

// Reads a record: 0, ENOENT and the like, or EBADMSG when it is damaged, with
// what is wrong in `damage`.
int ReadJobRecord(const std::string& path, RecordedJob& job, std::string* damage = nullptr);
bool ParseJobRecord(std::string_view text, RecordedJob& job, std::string* damage = nullptr);

// A record open for writing, locked until it is closed.
class JobRecord {
public:
    JobRecord() = default;
    ~JobRecord();
    JobRecord(const JobRecord&) = delete;
    JobRecord& operator=(const JobRecord&) = delete;

    // Writes the whole plan and flushes it (file and folder) under a new
    // record's name; 0 or an errno value.
    int Begin(const Plan& plan);
    // Takes over an existing record, already locked, for its recovery (a
    // torn last line is cut off).
    void Adopt(const std::string& path, int fd);
    bool Open() const { return fd_ >= 0; }
    // Notes a temporary or aside name drawn again, flushed before it is used.
    int NoteTemporaryName(std::uint32_t row, std::string_view name);
    int NoteAsideName(std::uint32_t row, std::string_view name);
    // Writes the outcome and the finished mark, flushes and unlocks.
    int Finish(const Plan& plan, const JobOutcome& outcome);
    // Appends the undone mark and flushes.
    int MarkUndone();
    // Unlocks, leaving the record as it is.
    void Close();
    const std::string& Path() const { return path_; }

private:
    int AppendLine(std::string line);

    int fd_ = -1;
    std::string path_;
};

// Opens an existing record for a change of its own (recovery, undo) and locks
// it; EWOULDBLOCK when another process holds it.
int LockJobRecord(const std::string& path, int& fd);
// Whether the open record ends with its finished (or undone) mark, read from
// its last bytes alone.
bool EndsFinished(int fd);

// Moves a damaged record to damaged/ beside the records; its new path.
std::string SetDamagedRecordAside(const std::string& path);

// Drops the oldest finished records beyond kKeptJobRecords in effect of each
// kind, and half-written records of jobs that died before they moved
// anything; never one that is locked.
void DropOldJobRecords();
