// Writes the network picture of a 2-3-1 net trained on XOR, for the browser
// to render: network_picture_maker OUT.svg [SEED [STEPS]]. The program's
// own --draw writes the same picture once it has a net and its patterns.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "formats/network_picture.h"
#include "network/net.h"
#include "training/training.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: network_picture_maker OUT.svg [SEED [STEPS]]\n";
        return 2;
    }
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
    const long long steps = argc > 3 ? std::strtoll(argv[3], nullptr, 10) : 50000;
    Shape shape;
    std::string problem;
    if (!parse_shape("2-3-1", shape, problem)) {
        std::cerr << problem << "\n";
        return 1;
    }
    const double xor_rows[] = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};
    const PatternSet patterns = make_patterns(2, 1, xor_rows, 12);
    Network net = make_network(shape);
    seed_random(static_cast<std::uint32_t>(seed));
    init_weights(net);
    run_training(net, patterns, TrainingSettings{0.5, steps}, nullptr);
    std::cout << "mean squared error " << mean_squared_error(net, patterns) << "\n";
    std::string svg;
    if (!network_picture_text(net, &patterns, "figurenet 2-3-1, seed " + std::to_string(seed) + ", XOR",
                              [] { return false; }, svg)) {
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << svg;
    return out.good() ? 0 : 1;
}
