// SPDX-License-Identifier: GPL-3.0-or-later
// The executor checked against every shape of plan up to six files: chains,
// cycles and rotations of two to six, duplicates, a destroyed target, two
// folders. Each job is killed at every file operation it makes (its record's
// writes and flushes included), then recovered by another process: every
// file must end under its old or its new name with its content, none under a
// temporary name, and undo must then give every file its old name back. The
// same again as after a power cut: what the record had not flushed is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "files/file_list.h"
#include "rename/job_recovery.h"
#include "rename/rename_job.h"
#include "support/disk_image.h"
#include "support/temp_folder.h"

namespace {

struct Rename {
    int folder;
    std::string oldName;
    std::string newName;
};

struct Shape {
    std::string name;
    std::vector<Rename> rows;
    bool target = false;  // an unlisted file "t" in the first folder, destroyed by its row
};

std::string ContentOf(int folder, const std::string& name) {
    return "content of " + std::to_string(folder) + "/" + name;
}
constexpr const char* kTheirs = "their file";

// Every partition of n into parts of at most `largest`, largest first.
void Partitions(int n, int largest, std::vector<int>& parts,
                std::vector<std::vector<int>>& all) {
    if (n == 0) {
        all.push_back(parts);
        return;
    }
    for (int part = std::min(n, largest); part >= 1; --part) {
        parts.push_back(part);
        Partitions(n - part, part, parts, all);
        parts.pop_back();
    }
}

// Files f<a>..f<a+s-1> of one part: a cycle through them, or a chain ending
// in a fresh name.
void AddPart(Shape& shape, int folder, int first, int size, bool cycle) {
    for (int i = 0; i < size; ++i) {
        const std::string from = "f" + std::to_string(first + i);
        const std::string to = i + 1 < size ? "f" + std::to_string(first + i + 1)
                               : cycle      ? "f" + std::to_string(first)
                                            : "n" + std::to_string(first);
        shape.rows.push_back({folder, from, to});
    }
}

// The shapes: every partition of 1..maxFiles files into cycles (parts of two
// or more) and chains; with `variants`, also a destroyed target, a duplicate
// new name and the parts spread over two folders.
std::vector<Shape> Shapes(int maxFiles, int variantsUpTo) {
    std::vector<Shape> shapes;
    for (int n = 1; n <= maxFiles; ++n) {
        std::vector<std::vector<int>> partitions;
        std::vector<int> parts;
        Partitions(n, n, parts, partitions);
        for (const std::vector<int>& partition : partitions) {
            for (unsigned mask = 0; mask < (1u << partition.size()); ++mask) {
                bool valid = true;
                for (std::size_t p = 0; p < partition.size(); ++p)
                    valid = valid && (!(mask >> p & 1) || partition[p] >= 2);
                if (!valid) continue;
                for (int variant = 0; variant < (n <= variantsUpTo ? 4 : 1); ++variant) {
                    Shape shape;
                    int first = 0;
                    std::vector<std::size_t> chains;
                    for (std::size_t p = 0; p < partition.size(); ++p) {
                        const int folder = variant == 3 ? static_cast<int>(p % 2) : 0;
                        if (!(mask >> p & 1)) chains.push_back(shape.rows.size() + partition[p] - 1);
                        AddPart(shape, folder, first, partition[p], mask >> p & 1);
                        first += partition[p];
                    }
                    if (variant == 1) {  // the first chain's end is an existing file
                        if (chains.empty()) continue;
                        shape.rows[chains[0]].newName = "t";
                        shape.rows[chains[0]].folder = 0;
                        shape.target = true;
                    } else if (variant == 2) {  // two chains end in one name
                        if (chains.size() < 2) continue;
                        shape.rows[chains[1]].newName = shape.rows[chains[0]].newName;
                    } else if (variant == 3 && partition.size() < 2) {
                        continue;
                    }
                    // Lists in the order made, or from the last row up.
                    if ((mask + partition.size()) % 2 == 1)
                        std::reverse(shape.rows.begin(), shape.rows.end());
                    std::ostringstream name;
                    for (const Rename& row : shape.rows)
                        name << row.folder << ":" << row.oldName << ">" << row.newName << " ";
                    shape.name = name.str();
                    shapes.push_back(std::move(shape));
                }
            }
        }
    }
    return shapes;
}

bool LooksTemporary(const std::string& name) {
    if (name.size() != 12 || name[8] != '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i != 8 && (name[i] < 'a' || name[i] > 'z')) return false;
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

using FileMap = std::map<std::string, std::string>;

// One shape's files on disk, in fresh folders under `base`, and a state
// folder of its own.
class Scene {
public:
    Scene(const std::string& base, const Shape& shape) : shape_(shape) {
        std::string pattern = base + "model-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + base);
        root_ = pattern + "/";
        for (const char* folder : {"A/", "B/"}) {
            folders_.push_back(root_ + folder);
            std::filesystem::create_directory(folders_.back());
        }
        for (const Rename& row : shape.rows)
            std::ofstream(folders_[row.folder] + row.oldName) << ContentOf(row.folder, row.oldName);
        if (shape.target) std::ofstream(folders_[0] + "t") << kTheirs;
        state_ = root_ + "state/";
        std::filesystem::create_directory(state_);
        setenv("XDG_STATE_HOME", state_.c_str(), 1);
    }
    ~Scene() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void List(CListCtrl& list) const {
        InsertFileListColumns(list);
        for (const Rename& row : shape_.rows) {
            InsertFile(list, folders_[row.folder] + row.oldName);
            list.SetItemText(list.GetItemCount() - 1, kNewColumn, row.newName);
        }
    }

    FileMap Files(int folder) const {
        FileMap files;
        for (const auto& entry : std::filesystem::directory_iterator(folders_[folder])) {
            const std::string name = entry.path().filename().string();
            files[name] = ReadFile(entry.path().string());
        }
        return files;
    }

    // Every file under its old or its new name, whole, and nothing else.
    void ExpectPlaced(const std::string& context) const {
        std::vector<FileMap> files = {Files(0), Files(1)};
        for (const FileMap& folder : files) {
            for (const auto& [name, content] : folder)
                EXPECT_FALSE(LooksTemporary(name)) << name << " " << context;
        }
        for (const Rename& row : shape_.rows) {
            FileMap& folder = files[static_cast<std::size_t>(row.folder)];
            const std::string content = ContentOf(row.folder, row.oldName);
            const bool atOld = folder.count(row.oldName) && folder[row.oldName] == content;
            const bool atNew = folder.count(row.newName) && folder[row.newName] == content;
            EXPECT_TRUE(atOld || atNew) << row.oldName << " " << context;
        }
        std::size_t listed = 0;
        for (const FileMap& folder : files) listed += folder.size();
        const bool targetWhole = files[0].count("t") && files[0]["t"] == kTheirs;
        EXPECT_EQ(listed, shape_.rows.size() + (targetWhole ? 1 : 0)) << context;
    }

    // Every listed file under its old name.
    void ExpectOldNames(const std::string& context) const {
        std::vector<FileMap> files = {Files(0), Files(1)};
        for (const Rename& row : shape_.rows) {
            FileMap& folder = files[static_cast<std::size_t>(row.folder)];
            EXPECT_EQ(folder[row.oldName], ContentOf(row.folder, row.oldName))
                << row.oldName << " after undo, " << context;
        }
    }

    const std::string& State() const { return state_; }

private:
    Shape shape_;
    std::string root_;
    std::vector<std::string> folders_;
    std::string state_;
};

// How long the record was at its last completed flush, shared with the
// killed child.
struct Durable {
    off_t length = -1;
};

// Where the file system refuses no-replace moves, each move is a link and an
// unlink: the hook refuses them as such a file system does.
int RefusedByLinkFileSystem(FileOp op) { return op == FileOp::MoveNoReplace ? EINVAL : 0; }

// Kills the process at its k-th file operation, noting how much of the
// record its flushes made durable.
struct Killer {
    int k;
    Durable* durable;
    bool byLink = false;  // moves go by link and unlink
    int count = 0;
    std::string flushing;
    int operator()(FileOp op, const std::string& name) {
        // The operation before this one has completed.
        if (!flushing.empty()) {
            struct stat info {};
            if (stat(flushing.c_str(), &info) == 0) durable->length = info.st_size;
            flushing.clear();
        }
        if (++count == k) kill(getpid(), SIGKILL);
        if (op == FileOp::Sync && (name.ends_with(".record") || name.ends_with(".partial")))
            flushing = name;
        return byLink ? RefusedByLinkFileSystem(op) : 0;
    }
};

// Runs the scene's job in a child killed at its k-th file operation; false
// when the job ended before it.
bool KilledAt(const Scene& scene, int k, Durable* durable, bool byLink) {
    const pid_t child = fork();
    if (child == 0) {
        CListCtrl list;
        scene.List(list);
        SetFileOpHook(Killer{k, durable, byLink, 0, {}});
        RenameJob job(list);
        job.Run();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Drops from the record what its last flush had not made durable.
void LosePowerAfterLastFlush(const Scene& scene, const Durable& durable) {
    if (durable.length < 0) return;
    for (const auto& entry : std::filesystem::directory_iterator(scene.State() + "quorvel")) {
        if (entry.path().extension() == ".record" &&
            static_cast<off_t>(entry.file_size()) > durable.length &&
            truncate(entry.path().c_str(), durable.length) != 0)
            ADD_FAILURE() << "cannot truncate " << entry.path();
    }
}

// The whole sweep for `shapes` in folders under `base`; `byLink`: every
// process moves by link and unlink.
void Sweep(const std::string& base, const std::vector<Shape>& shapes, bool powerCut,
           bool byLink = false) {
    auto* durable = static_cast<Durable*>(
        mmap(nullptr, sizeof(Durable), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(durable, MAP_FAILED);
    for (const Shape& shape : shapes) {
        for (int k = 1;; ++k) {
            const Scene scene(base, shape);
            *durable = Durable();
            const bool killed = KilledAt(scene, k, durable, byLink);
            const std::string context = shape.name + "killed at " + std::to_string(k);
            if (killed && powerCut) LosePowerAfterLastFlush(scene, *durable);
            if (byLink) {
                SetFileOpHook(
                    [](FileOp op, const std::string&) { return RefusedByLinkFileSystem(op); });
            }
            const RecoveryReport report = RecoverInterruptedJobs();
            EXPECT_TRUE(report.damaged.empty() && report.unplaced.empty() && report.placed.empty())
                << RecoveryMessage(report) << " " << context;
            scene.ExpectPlaced(context);
            UndoCandidate candidate;
            if (FindUndoableJob(candidate)) {
                const UndoResult undone = UndoJob(candidate);
                EXPECT_EQ(undone.notRenamedBack, 0) << context;
            }
            SetFileOpHook({});
            scene.ExpectOldNames(context);
            if (!killed || ::testing::Test::HasFailure()) break;
        }
        if (::testing::Test::HasFailure()) break;
    }
    munmap(durable, sizeof(Durable));
}

// Under the sanitizers every step costs several times more: a smaller sweep.
#ifdef QUORVEL_SANITIZED
constexpr int kLargestShape = 4;
constexpr int kVariantsUpTo = 3;
#else
constexpr int kLargestShape = 6;
constexpr int kVariantsUpTo = 4;
#endif

// A tmpfs folder, where the machine has one.
std::string TmpfsBase() {
    struct statfs info {};
    constexpr long kTmpfs = 0x01021994;
    if (statfs("/dev/shm", &info) != 0 || static_cast<long>(info.f_type) != kTmpfs ||
        access("/dev/shm", W_OK) != 0)
        return {};
    return "/dev/shm/";
}



TEST(ExecutorModel, ShapesHaveEveryKind) {
    const std::vector<Shape> shapes = Shapes(kLargestShape, kVariantsUpTo);
    EXPECT_GT(shapes.size(), kLargestShape == 6 ? 100u : 20u);
    bool cycleOfLargest = false;
    for (const Shape& shape : shapes) {
        cycleOfLargest = cycleOfLargest ||
                         (static_cast<int>(shape.rows.size()) == kLargestShape &&
                          shape.rows.front().newName.front() == 'f' &&
                          shape.rows.back().newName.front() == 'f');
    }
    EXPECT_TRUE(cycleOfLargest);
}

TEST(ExecutorModel, EveryShapeKilledAnywhereEndsWholeOnExt4) {
    DiskImage ext4(DiskImage::Kind::Ext4, TmpfsBase());
    if (!ext4.Mounted()) GTEST_SKIP() << "no ext4 file system can be mounted here";
    Sweep(ext4.Path(), Shapes(kLargestShape, kVariantsUpTo), false);
}

TEST(ExecutorModel, EveryShapeKilledAnywhereEndsWholeAfterAPowerCut) {
    DiskImage ext4(DiskImage::Kind::Ext4, TmpfsBase());
    if (!ext4.Mounted()) GTEST_SKIP() << "no ext4 file system can be mounted here";
    Sweep(ext4.Path(), Shapes(kLargestShape - 1, kVariantsUpTo - 1), true);
}

// Wherever the tests run, on whatever file system holds the temporary folder.
TEST(ExecutorModel, ShapesKilledAnywhereEndInTheTemporaryFolder) {
    Sweep(std::filesystem::temp_directory_path().string() + "/", Shapes(2, 2), false);
}

TEST(ExecutorModel, EveryShapeKilledAnywhereEndsWholeOnTmpfs) {
    const std::string base = TmpfsBase();
    if (base.empty()) GTEST_SKIP() << "no tmpfs here";
    Sweep(base, Shapes(kLargestShape, 0), false);
}

// Where no-replace moves are refused and links stand in for them, a kill
// between a link and its unlink leaves a file under two names for a moment.
TEST(ExecutorModel, EveryShapeKilledAnywhereEndsWholeWhereMovesGoByLink) {
    const std::string base = TmpfsBase();
    if (base.empty()) GTEST_SKIP() << "no tmpfs here";
    Sweep(base, Shapes(kLargestShape - 1, kVariantsUpTo), false, true);
}

TEST(ExecutorModel, EveryShapeKilledAnywhereEndsWholeOnExfat) {
    DiskImage exfat(DiskImage::Kind::Exfat, TmpfsBase());
    if (!exfat.Mounted()) GTEST_SKIP() << "no exFAT file system can be mounted here";
    std::vector<Shape> shapes = Shapes(2, 2);
    shapes.push_back({"cycle of three ", {{0, "f0", "f1"}, {0, "f1", "f2"}, {0, "f2", "f0"}}, false});
    // A change of letter case alone, where the folder ignores letter case.
    shapes.push_back({"case only ", {{0, "f0", "F0"}, {0, "f1", "f2"}, {0, "f2", "f1"}}, false});
    Sweep(exfat.Path(), shapes, false);
}

}  // namespace
