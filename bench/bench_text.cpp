// Reads the benchmark data files and builds the subject text from them.

#include "bench/bench_text.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

/// The data files, in the order the text joins them.
constexpr const char* kDataFiles[] = {"pages.html", "learnx.txt"};

// Reads in binary mode so bytes stay as on disk, with no line-end translation; false when the file
// cannot be opened or the read went bad, while reaching end of file is not an error.
bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

std::string BenchDataFolder() {
    const char* override = std::getenv("TIDEWELL_BENCH_DATA");
    // An empty variable counts as unset, so the default folder is used.
    if (override != nullptr && *override != '\0') {
        return override;
    }
    return std::string(TIDEWELL_SOURCE_DIR) + "/../shared/bench-data";
}

bool LoadBenchText(const std::string& folder, size_t size, BenchText& bench, std::string& error) {
    std::string joined;
    for (const char* name : kDataFiles) {
        const std::string path = folder + "/" + name;
        std::string contents;
        if (!ReadWholeFile(path, contents) || contents.empty()) {
            error = "cannot read " + path +
                    " (set TIDEWELL_BENCH_DATA to the folder that holds pages.html and learnx.txt)";
            return false;
        }
        joined += contents;
    }
    bench.period = joined.size();
    bench.text.clear();
    bench.text.reserve(size);
    // Appends whole copies of the joined files, then a partial one: a joined length of 4 and a
    // size of 10 give 4 + 4 + 2 bytes.
    while (bench.text.size() < size) {
        bench.text.append(joined, 0, std::min(joined.size(), size - bench.text.size()));
    }
    return true;
}
