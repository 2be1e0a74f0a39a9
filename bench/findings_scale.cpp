// velmira-findings-scale: what the network window's vulnerable elements cost
// on a square grid, corner to corner, every node and link failing: the
// diagram's build, its MTTF, and the findings at the MTTF (the measures,
// both effects on the MTTF for every element, the minimal cut sets up to
// order 3), as a Markdown table. --max-side N (default 8) bounds the side.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/network_document.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

template <typename Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t max_side = 8;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--max-side")) max_side = std::atoi(argv[i + 1]);
    std::printf("| grid | elements | diagram nodes | build s | MTTF s | findings s | cut sets <= 3 |\n"
                "|---|---:|---:|---:|---:|---:|---:|\n");
    for (int32_t n = 3; n <= max_side; ++n) {
        NetworkDocument document(Grid(n, n, 1e-5, 2e-5), "grid");
        document.SetPair("n0", "n" + std::to_string(n * n - 1));
        const double build = Seconds([&] { document.ExactDiagram(); });
        const double mttf = Seconds([&] { document.ExactMttf(); });
        NetworkFindings f;
        const double findings = Seconds([&] { f = document.FindingsAt(document.ExactMttf(), 3); });
        std::printf("| %d x %d | %zu | %lld | %.3g | %.3g | %.3g | %d |\n", n, n, f.elements.size(),
                    static_cast<long long>(document.ExactDiagram().DiagramSize()), build, mttf, findings,
                    f.cut_sets.listed);
        std::fflush(stdout);
    }
    return 0;
}
