// Start-up to the first frame: `glintora --headless` from launch until it
// says its first frame is done (GLINTORA_FIRST_FRAME_NOTICE), with an empty
// disk cache (cold) and with the cache an earlier run left (warm), against
// `glintora --help` from launch to exit (it loads the same libraries). The
// three run in turns in one process, many rounds. Each game run is then let
// finish on its own, untimed, so a cold one still writes its cache.
// Targets: warm within 1.5x --help, cold within 3x.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/interleaved.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Pending {
    pid_t pid;
    int fd;
};
std::vector<Pending> pending;

// Starts the program; with `untilNotice` returns once it has written its
// first-frame line (the rest of the run is waited for after the clock stops).
void Start(const std::vector<std::string>& args, bool untilNotice) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(2);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) {
        std::perror("startup_bench: cannot start the game");
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&files);
    close(pipeFds[1]);
    // Reads stderr until the notice (or until the program closes it).
    std::string seen;
    char buffer[512];
    while (true) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (untilNotice && seen.find("first frame done") != std::string::npos) break;
    }
    pending.push_back({pid, pipeFds[0]});
}

void Finish() {
    for (const Pending& p : pending) {
        char buffer[512];
        while (read(p.fd, buffer, sizeof buffer) > 0) {
        }
        close(p.fd);
        int status = 0;
        waitpid(p.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "startup_bench: a run failed\n");
            std::exit(2);
        }
    }
    pending.clear();
}

void Run(const std::vector<std::string>& args) {
    Start(args, args.size() > 2);
    
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
    fs::path data = fs::temp_directory_path() / ("glintora-startup-" + std::to_string(std::random_device{}()));
    fs::create_directories(data);
    const std::string bin = GLINTORA_BINARY;
    const std::vector<std::string> help{bin, "--help"};
    const std::vector<std::string> game{bin, "--headless", "--frames", "2", "--data-dir", data.string()};
    setenv("GLINTORA_FIRST_FRAME_NOTICE", "1", 1);
    Run(game);  // first launch: the saves exist from here on, as for a player
    Finish();
    // The cold run removes the cache before it starts the clock (the removal
    // is part of the contender, but small against a launch).
    auto seconds = bench::Interleave(rounds, {[&] { Run(help); },
                                              [&] { Run(game); },
                                              [&] { Run(game); }},
                                     [&](std::size_t contender) {
                                         Finish();  // the previous run, untimed
                                         if (contender == 1) {
                                             std::error_code ec;
                                             fs::remove_all(data / "cache", ec);
                                         }
                                     });
    Finish();
    std::error_code ec;
    fs::remove_all(data, ec);
    auto ms = [](const std::vector<double>& v) { return bench::SpreadOf(std::vector<double>(v)).median * 1000; };
    bench::Spread cold = bench::SpreadOf(bench::Ratios(seconds[1], seconds[0]));
    bench::Spread warm = bench::SpreadOf(bench::Ratios(seconds[2], seconds[0]));
    std::printf("start-up to the first frame, %d rounds (median ms): --help %.1f, cold %.1f, warm %.1f\n", rounds,
                ms(seconds[0]), ms(seconds[1]), ms(seconds[2]));
    std::printf("  warm / --help %-22s target <= 1.5: %s\n", bench::Text(warm).c_str(), bench::AtMost(warm, 1.5));
    std::printf("  cold / --help %-22s target <= 3:   %s\n", bench::Text(cold).c_str(), bench::AtMost(cold, 3.0));
    return 0;
}
