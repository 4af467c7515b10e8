// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_media.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the program with its standard output into `out` (or nowhere).
int Run(const std::vector<std::string>& arguments, std::string* out) {
    // The pipe is made only when output is wanted; otherwise both ends stay -1 and are never used.
    // A failed pipe or fork returns -1 without running anything.
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // In the child, standard input and standard error always go to /dev/null, and standard
        // output goes to the pipe's write end or also to /dev/null.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out != nullptr ? pipeFds[1] : null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // execvp searches PATH for argv[0] and returns only on failure; _exit(127) then ends the
        // child without running the parent's atexit handlers or flushing its copied stdio buffers.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (out != nullptr) {
        // The parent must close its own copy of the write end, or read would never see end of file
        // and the loop below would block after the child exits.
        close(pipeFds[1]);
        char buffer[4096];
        // The loop stops at end of file (0) or on a read error (-1), keeping whatever was read so
        // far.
        for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out->append(buffer, static_cast<std::size_t>(got));
        close(pipeFds[0]);
    }
    int status = 0;
    // The result is -1 when waitpid fails or the child was killed by a signal; 127 means the exec
    // itself failed.
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Extension(const std::string& path) {
    return std::filesystem::path(path).extension().string();
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments) { return Run(arguments, nullptr); }

std::string ToolOutput(const std::vector<std::string>& arguments) {
    std::string out;
    // The exit status is ignored, so a tool that fails still yields whatever it printed, possibly
    // nothing.
    Run(arguments, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool MakePhoto(const std::string& path, const std::vector<std::string>& exiftoolArguments) {
    // convert paints one solid colour into a 64 by 48 image and picks the file format from the
    // path's extension.
    if (RunTool({"convert", "-size", "64x48", "xc:#3366cc", path}) != 0) return false;
    if (exiftoolArguments.empty()) return true;
    // Two -q options silence exiftool's messages, and -overwrite_original edits the file in place
    // without leaving a backup copy beside it.
    std::vector<std::string> arguments = {"exiftool", "-q", "-q", "-overwrite_original"};
    arguments.insert(arguments.end(), exiftoolArguments.begin(), exiftoolArguments.end());
    arguments.push_back(path);
    return RunTool(arguments) == 0;
}

bool MakeSilentSong(const std::string& path) {
    const std::string raw = path + ".raw";
    // 4000 zero bytes are 2000 signed 16-bit samples; at 8000 samples a second that is 0.25 s of
    // silence, the format every encoder below is told to read.
    std::ofstream(raw, std::ios::binary) << std::string(4000, '\0');  // 16-bit mono at 8 kHz
    const std::string extension = Extension(path);
    // An unsupported extension leaves the status at -1, so the function returns false, but the raw
    // file is still removed.
    int status = -1;
    if (extension == ".mp3") {
        status = RunTool({"lame", "--quiet", "-r", "-s", "8", "--bitwidth", "16", "--signed",
                          "--little-endian", "-m", "m", raw, path});
    } else if (extension == ".flac") {
        status =
            RunTool({"flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed",
                     "--channels=1", "--bps=16", "--sample-rate=8000", "-o", path, raw});
    } else if (extension == ".ogg") {
        status = RunTool(
            {"oggenc", "--quiet", "-r", "-B", "16", "-C", "1", "-R", "8000", "-o", path, raw});
    } else if (extension == ".opus") {
        status = RunTool({"opusenc", "--quiet", "--raw", "--raw-bits", "16", "--raw-rate", "8000",
                          "--raw-chan", "1", raw, path});
    }
    // Removed whatever the encoder returned, so no .raw file is left next to the target.
    std::filesystem::remove(raw);
    return status == 0;
}
