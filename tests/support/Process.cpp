/*
 * Runs a program as a child process, waits for it to end and returns its status with all it wrote
 * to stdout and stderr. Both public runners go through Run, which gives each call its own
 * temporary folder and removes it after reading the output back.
 */
#include "support/Process.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace ember::test {

namespace {
std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    // Ends at end of file and equally on a read error, keeping what was read until then.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
}
} // namespace

namespace {

ProcessResult Run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                  bool asNobody) {
    // Output goes to temporary files, not pipes, so a chatty child can never block.
    const auto dir = TempDir();
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Opened before the user changes, since mkdtemp makes the folder accessible to its owner
        // only.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // The group goes first: once setuid has given up root, setgid would no longer be
        // permitted.
        if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; _exit leaves the stdio buffers copied from the parent
        // unflushed.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult r;
    // A child ended by signal 9 reports 128 + 9 = 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const int out = open(outPath.c_str(), O_RDONLY), err = open(errPath.c_str(), O_RDONLY);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    close(out);
    close(err);
    std::filesystem::remove_all(dir);
    return r;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
    return Run(program, args, env, false);
}

ProcessResult RunProcessAsNobody(const std::string& program, const std::vector<std::string>& args) {
    return Run(program, args, {}, true);
}

std::filesystem::path TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "emberlane-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so templ then holds the real path.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

} // namespace ember::test
