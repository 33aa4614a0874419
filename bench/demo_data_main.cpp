// Writes a demo minimarket store: an onboarded shop with a grocery catalogue and years of sales.
//
//   brenlo_demo_data <path> [products] [sales]

#include "support/demo_store.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <string>

namespace {

// Gives 2 for a wrong command line, distinct from the 1 that main returns for an existing path or
// a failed write.
int usage() {
    std::fprintf(stderr, "usage: brenlo_demo_data <path> [products (default 80)] [sales (default 20000)]\n");
    return 2;
}

// Takes the text only if all of it is a number: "80x" stops at 2 of 3 characters and is refused.
// Text without digits or beyond int makes stoi throw, which also gives false. Zero passes; count
// may have changed even on false.
bool readCount(const char* text, int& count) {
    try {
        std::size_t end = 0;
        count = std::stoi(text, &end);
        return end == std::string(text).size() && count >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    int products = 80;
    int sales = 20000;
    // The argc tests come first, so argv[2] and argv[3] are read only when given; otherwise the
    // defaults stand.
    if (argc < 2 || argc > 4 || (argc > 2 && !readCount(argv[2], products)) ||
        (argc > 3 && !readCount(argv[3], sales))) {
        return usage();
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "brenlo_demo_data: %s already exists\n", argv[1]);
        return 1;
    }

    try {
        QElapsedTimer timer;
        timer.start();
        makeDemoShopFile(path, products, sales);
        std::printf("%s: %d products, %d sales of three lines, written in %.1f s\n", argv[1], products, sales,
                    static_cast<double>(timer.elapsed()) / 1000.0);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brenlo_demo_data: %s\n", error.what());
        return 1;
    }
}
