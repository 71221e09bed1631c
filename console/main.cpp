#include <iostream>

#include "console/dialogue.h"
#include "console/input.h"
#include "console/signals.h"
#include "console/tick_count.h"

int main() {
    std::ios::sync_with_stdio(false);
    catch_signals();
    StandardInput input;
    std::istream in(&input);
    return run_program(in, std::cout, std::cerr, tick_count());
}
