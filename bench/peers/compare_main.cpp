// Runs the comparison workloads (sprbank, the peer libraries and the memcpy
// roofline, all in one process) and prints one table, under the name of the
// run kernels sprbank drew with: each workload's rates, sprbank's speed-up
// and the share of memcpy's rate. With repetitions, each rate is the best
// one: other work on the machine only ever slows a run down.
#include "../workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Result {
    std::string library, format;
    double rate;  // MP/s
};

class TableReporter : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, std::vector<Result>> byWorkload;

    bool ReportContext(const Context &) override { return true; }

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            const auto c = r.counters.find("MP/s");
            if (r.error_occurred || r.run_type != Run::RT_Iteration || c == r.counters.end()) continue;
            const std::string n = r.benchmark_name();
            const size_t a = n.find('/'), b = n.find('/', a + 1);
            const std::string library = n.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
            std::string format = b == std::string::npos ? "" : n.substr(b + 1);
            // Drop the suffixes the runner adds ("/min_time:...", "/real_time").
            const size_t extra = format.find("/min_time");
            if (extra != std::string::npos) format.erase(extra);
            auto &rs = byWorkload[n.substr(0, a)];
            const auto same = std::find_if(rs.begin(), rs.end(), [&](const Result &x) { return x.library == library && x.format == format; });
            if (same == rs.end()) rs.push_back({library, format, c->second.value});
            else same->rate = std::max(same->rate, c->second.value);
            std::fprintf(stderr, "%-60s %10.0f MP/s\n", n.c_str(), c->second.value);
        }
    }

    void printTable() const {
        std::printf("\nsprbank run kernels: %s\n", SprDll_Kernels());
        std::printf("\n%-8s %-42s %10s %10s %9s\n", "workload", "library (bank format)", "MP/s", "speed-up", "x memcpy");
        std::printf("%-8s %-42s %10s %10s %9s\n", "", "", "", "(sprbank)", "");
        for (const auto &w : workloads::kWorkloads) {
            const auto it = byWorkload.find(w.name);
            if (it == byWorkload.end()) continue;
            // sprbank's formats, then the peers, each fastest first, then memcpy.
            auto rs = it->second;
            const auto rank = [](const Result &r) { return r.library == "sprbank" ? 0 : r.library == "memcpy" ? 2 : 1; };
            std::stable_sort(rs.begin(), rs.end(), [&](const Result &a, const Result &b) {
                return rank(a) != rank(b) ? rank(a) < rank(b) : a.rate > b.rate;
            });
            double memcpyRate = 0, slowestOwn = 0, fastestPeer = 0;
            for (const Result &r : rs) {
                if (r.library == "memcpy") memcpyRate = r.rate;
                else if (r.library == "sprbank") slowestOwn = slowestOwn == 0 ? r.rate : std::min(slowestOwn, r.rate);
                else fastestPeer = std::max(fastestPeer, r.rate);
            }
            std::printf("%-8s %s\n", w.name, w.what);
            for (const Result &r : rs) {
                // sprbank rows: over the fastest peer; peer rows: sprbank's slowest format over the peer.
                double speedUp = 0;
                if (r.library == "sprbank" && fastestPeer > 0) speedUp = r.rate / fastestPeer;
                else if (r.library != "sprbank" && r.library != "memcpy" && slowestOwn > 0) speedUp = slowestOwn / r.rate;
                const std::string label = r.format.empty() ? r.library : r.library + " (" + r.format + ")";
                char speed[16] = "", share[16] = "";
                if (speedUp > 0) std::snprintf(speed, sizeof speed, "%.2fx", speedUp);
                if (memcpyRate > 0) std::snprintf(share, sizeof share, "%.2f", r.rate / memcpyRate);
                std::printf("%-8s %-42s %10.0f %10s %9s\n", "", label.c_str(), r.rate, speed, share);
            }
        }
        std::printf("\nMP/s: megapixels of the drawn rectangle per second (transparent pixels included).\n"
                    "speed-up: for sprbank rows, this format over the fastest peer; for peer rows, sprbank's\n"
                    "slowest format over this peer. x memcpy: this rate over memcpy of the same rows.\n");
    }
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
