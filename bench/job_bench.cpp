// The learner's whole job, process against process: the program and FANN
// (fann_job.c) each start, read a training file in FANN's form, train a net
// of one hidden layer on-line for some passes, save it and end. Each job's
// time is taken less the floor, the time a C program that does nothing
// takes to start and end, since neither side can go below it.
//
// The data sets are FANN's own, from its source package:
//   apt-get source libfann    # with a deb-src line for Debian's archive
//   figurenet_job_bench --data=libfann-2.2.0+ds/datasets
// and, made here, XOR's four patterns trained 2000 runs of one pass.
//
// Each job is run many times (Google Benchmark's iterations, wall clock), and
// the table at the end gives each set's median above the floor and the
// ratio FANN / ours, so that 2 means twice as fast as FANN.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

std::string data_folder;
std::string scratch;

// A data set and its job: the file, the hidden layer's units and the passes.
struct Job {
    const char* name;
    const char* file;  // in the data folder, or made here
    int hidden;
    int passes;
};
const Job JOBS[] = {
    {"xor", "", 3, 2000},
    {"two-spiral", "two-spiral.train", 10, 100},
    {"diabetes", "diabetes.train", 10, 100},
    {"parity8", "parity8.train", 10, 100},
    {"robot", "robot.train", 10, 100},
    {"pumadyn-32fm", "pumadyn-32fm.train", 10, 100},
    {"abelone", "abelone.train", 10, 100},
    {"building", "building.train", 10, 100},
    {"bank32nh", "bank32nh.train", 10, 100},
    {"thyroid", "thyroid.train", 10, 100},
};

// The counts on the first line of a file in FANN's form: pairs, inputs, outputs.
bool counts_of(const std::string& file, long& pairs, int& inputs, int& outputs) {
    std::ifstream in(file);
    return static_cast<bool>(in >> pairs >> inputs >> outputs);
}

std::string file_of(const Job& job) {
    if (job.file[0] == '\0') {
        const std::string made = scratch + "/xor.train";
        std::ofstream(made) << "4 2 1\n0 0\n0\n0 1\n1\n1 0\n1\n1 1\n0\n";
        return made;
    }
    return data_folder + "/" + job.file;
}

// Starts the command, its output thrown away, and waits for it: the wall
// time, or a negative one where it did not end with status 0.
double seconds_of(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child) {
        return -1.0;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds.count() : -1.0;
}

// Every run's time of each case, for the table.
std::map<std::string, std::vector<double>> times;

void run_case(benchmark::State& state, const std::string& name, const std::vector<std::string>& command) {
    for (auto _ : state) {
        const double seconds = seconds_of(command);
        if (seconds < 0) {
            state.SkipWithError("the job failed");
            return;
        }
        state.SetIterationTime(seconds);
        times[name].push_back(seconds);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--data=", 0) == 0) {
            data_folder = argument.substr(7);
        } else {
            kept.push_back(argv[i]);
        }
    }
    char folder[] = "/tmp/figurenet-jobs-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    scratch = folder;
    benchmark::RegisterBenchmark("floor", [](benchmark::State& state) {
        run_case(state, "floor", {EMPTY_PROGRAM});
    })->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const Job& job : JOBS) {
        const std::string file = file_of(job);
        long pairs = 0;
        int inputs = 0;
        int outputs = 0;
        if (!counts_of(file, pairs, inputs, outputs)) {
            std::fprintf(stderr, "%s: not found (--data=FOLDER names FANN's datasets)\n", file.c_str());
            continue;
        }
        const std::string shape = std::to_string(inputs) + "-" + std::to_string(job.hidden) + "-" + std::to_string(outputs);
        const std::vector<std::string> ours = {FIGURENET_BINARY, "--seed", "1", "--shape", shape, "--patterns", file,
                                               "--train", std::to_string(job.passes), "--steps", std::to_string(pairs),
                                               "--save", scratch + "/ours.txt"};
        const std::vector<std::string> theirs = {FANN_JOB, file, std::to_string(job.hidden),
                                                 std::to_string(job.passes), scratch + "/fann.net"};
        const std::string name = std::string(job.name) + " " + shape + " x" + std::to_string(pairs);
        benchmark::RegisterBenchmark(("figurenet/" + name).c_str(), [name, ours](benchmark::State& state) {
            run_case(state, "figurenet/" + name, ours);
        })->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fann/" + name).c_str(), [name, theirs](benchmark::State& state) {
            run_case(state, "fann/" + name, theirs);
        })->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    int count = static_cast<int>(kept.size());
    benchmark::Initialize(&count, kept.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double floor = median(times["floor"]);
    std::printf("\nmedians less the floor (%.3f ms):\n%-36s %10s %10s %10s\n", floor * 1e3, "job", "ours ms",
                "FANN ms", "FANN/ours");
    for (const auto& [name, values] : times) {
        if (name.rfind("figurenet/", 0) != 0) {
            continue;
        }
        const std::string job = name.substr(10);
        const double ours = median(values) - floor;
        const double theirs = median(times["fann/" + job]) - floor;
        std::printf("%-36s %10.3f %10.3f %10.2f\n", job.c_str(), ours * 1e3, theirs * 1e3, theirs / ours);
    }
    std::remove((scratch + "/ours.txt").c_str());
    std::remove((scratch + "/fann.net").c_str());
    std::remove((scratch + "/xor.train").c_str());
    rmdir(folder);
    return 0;
}
