// catalogue_gen <tables.cat> <output folder>: checks the table catalogue and writes the catalogue library's
// sources.
#include "tools/catalogue_gen/catalogue_checks.h"
#include "tools/catalogue_gen/catalogue_reader.h"
#include "tools/catalogue_gen/catalogue_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>

// Runs the generator in one pass: read the catalogue, resolve and check it, then write the
// generated sources to the output folder. ResolveAndCheck throws on a fault, so a faulty catalogue
// leaves the folder untouched. The exit code is 2 for a wrong argument count, 1 for a reported
// failure and 0 otherwise.
int main(int argc, char** argv) {
    using namespace kv::catgen;
    if (argc != 3) {
        std::cerr << "usage: catalogue_gen <tables.cat> <output folder>\n";
        return 2;
    }
    try {
        TCatalogue cat = ReadCatalogueFile(argv[1]);
        std::vector<TResolvedLayout> layouts = ResolveAndCheck(cat);
        std::filesystem::path out = argv[2];
        std::filesystem::create_directories(out);
        for (const auto& [name, content] : WriteCatalogueSources(cat, layouts)) {
            std::filesystem::path file = out / name;
            // Unchanged files keep their time stamp, so a comment edit in tables.cat rebuilds nothing.
            std::ifstream old(file, std::ios::binary);
            std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            // Reading through istreambuf_iterator leaves the stream's state alone, so old tells
            // whether the file could be opened. A missing file is therefore written even when its
            // content is empty.
            if (old && current == content)
                continue;
            // The reading handle is closed before the same file is opened for truncation.
            old.close();
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f << content;
            if (!f) {
                std::cerr << "catalogue_gen: cannot write " << file << "\n";
                return 1;
            }
        }
    } catch (const ECatalogueError& e) {
        std::cerr << "catalogue_gen: the table catalogue has faults:\n" << e.what();
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "catalogue_gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
