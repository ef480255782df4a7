// Replays a fuzz target's kept inputs as an ordinary test: every file of the folders given
// (its corpus, and the inputs that once broke it). A folder that holds no input fails the
// run, so a replay can never pass by replaying nothing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        int replayed = 0;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            std::printf("%s\n", entry.path().c_str());
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
        if (replayed == 0) {
            std::fprintf(stderr, "%s: no input to replay%s\n", argv[i], error ? " (no such folder)" : "");
            return 1;
        }
        std::printf("%s: %d inputs replayed\n", argv[i], replayed);
    }
    return 0;
}
