// Writes tests/renderer/golden_digests.inc to standard output: the digest of
// every pass of golden_passes.h, one line each, in the table's order.
//
//   build/bin/make_golden_digests > tests/renderer/golden_digests.inc
//
// Every pass is run twice, forward and in reverse order; if any digest
// differs between the two runs nothing is written and the exit status is 1.
// A summary of the outcomes, and of passes that share a digest, goes to
// standard error.
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "golden_passes.h"

using namespace texmap;

int main() {
    const std::vector<golden::TPass> passes = golden::Passes();
    std::vector<golden::TResult> results;
    for (const golden::TPass& pass : passes) results.push_back(golden::RunPass(pass));
    bool stable = true;
    for (size_t i = passes.size(); i-- > 0;) {
        const golden::TResult again = golden::RunPass(passes[i]);
        if (again.Digest != results[i].Digest || again.Outcome != results[i].Outcome) {
            std::fprintf(stderr, "%s: a different digest when run after the passes that follow it\n",
                         passes[i].Name.c_str());
            stable = false;
        }
    }
    ReleaseView();
    if (!stable) return 1;

    std::printf(
        "// The digest of each pass of golden_passes.h, in the table's order: its outcome, the\n"
        "// scan-line table of the view's rows and every pixel of the frame, as DigestOfPass\n"
        "// reduces them.\n"
        "//\n"
        "// Made by build/bin/make_golden_digests > tests/renderer/golden_digests.inc from the\n"
        "// x86-64 build whose Extended is the x87 long double (cmake --preset default). Made\n"
        "// again only when the frame is meant to change; every other build must give these.\n");
    for (size_t i = 0; i < passes.size(); ++i)
        std::printf("0x%016" PRIx64 "ULL,  // %s: %s\n", results[i].Digest, passes[i].Name.c_str(),
                    golden::OutcomeName(results[i].Outcome));

    std::map<std::string, int> outcomes;
    std::map<uint64_t, std::vector<size_t>> byDigest;
    for (size_t i = 0; i < passes.size(); ++i) {
        ++outcomes[golden::OutcomeName(results[i].Outcome)];
        byDigest[results[i].Digest].push_back(i);
    }
    std::fprintf(stderr, "%zu passes:", passes.size());
    for (const auto& [name, count] : outcomes) std::fprintf(stderr, " %d %s;", count, name.c_str());
    std::fprintf(stderr, " %zu distinct digests\n", byDigest.size());
    for (const auto& [digest, indices] : byDigest) {
        if (indices.size() < 2) continue;
        std::fprintf(stderr, "the same digest %016" PRIx64 ":\n", digest);
        for (size_t i : indices) std::fprintf(stderr, "  %s\n", passes[i].Name.c_str());
    }
    return 0;
}
