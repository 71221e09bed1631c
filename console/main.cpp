#include <iostream>

#include "console/dialogue.h"
#include "console/tick_count.h"

int main() {
    std::ios::sync_with_stdio(false);
    return run_program(std::cin, std::cout, std::cerr, tick_count());
}
