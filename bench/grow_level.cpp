// Writes a level grown for the loading and growth figures (GrownLevel.hpp says how):
//
//   grow_level assets/scenes/level8.json 10 > level8x10.json     (100 items become 1,000)
#include "GrownLevel.hpp"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: grow_level LEVEL.json COPIES\n";
        return 2;
    }
    const int copies = std::atoi(argv[2]);
    // atoi gives 0 for text that does not begin with a number, so a word in place of COPIES is
    // refused by the same test as 0.
    if (copies < 1 || copies > 1000) {
        std::cerr << "grow_level: COPIES must be 1 to 1000, not " << argv[2] << "\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "grow_level: cannot read " << argv[1] << "\n";
        return 2;
    }
    try {
        // The whole result is built as one string before any of it is written, so input that fails
        // to parse or grow leaves standard output empty.
        std::cout << bench::GrowLevel(nlohmann::json::parse(in), copies).dump() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "grow_level: " << argv[1] << ": " << e.what() << "\n";
        return 2;
    }
    // Status 1 means the output stream failed; bad arguments or input give 2.
    return std::cout ? 0 : 1;
}
