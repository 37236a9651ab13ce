// Runs a fuzz target over every file of the folders (or files) named on the
// command line, so that the normal test run replays the saved corpus.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + got);
    fclose(f);
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        DIR* dir = opendir(argv[a]);
        if (!dir) {
            if (!RunFile(argv[a])) {
                fprintf(stderr, "cannot read %s\n", argv[a]);
                return 1;
            }
            ++files;
            continue;
        }
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            if (RunFile(std::string(argv[a]) + "/" + e->d_name))
                ++files;
        }
        closedir(dir);
    }
    printf("%d inputs replayed\n", files);
    return files > 0 ? 0 : 1;
}
