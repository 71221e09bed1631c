/*
 * Compares sets of training choices, and turns activations into names and back through two
 * parallel tables.
 */
#include "network/choices.h"

namespace {

// Indexed by the enumerator's value, so the order must stay that of Activation.
const char* const NAMES[] = {"sigmoid", "tanh", "relu", "linear"};
const Activation ACTIVATIONS[] = {Activation::sigmoid, Activation::tanh, Activation::relu, Activation::linear};

}  // namespace

bool operator==(const Choices& a, const Choices& b) {
    // The momentum compared by value: it is never -0 or NaN (parse_options refuses both).
    return a.hidden == b.hidden && a.output == b.output && a.momentum == b.momentum && a.shuffle == b.shuffle;
}

bool operator!=(const Choices& a, const Choices& b) { return !(a == b); }

// Choices{} takes its values from the member initialisers, so a default changed there carries over
// here.
bool is_default_choices(const Choices& choices) { return choices == Choices{}; }

const char* activation_name(Activation activation) { return NAMES[static_cast<int>(activation)]; }

bool parse_activation(const std::string& text, Activation& activation) {
    // The bound is both tables' length; matching is exact, so "Tanh" fails.
    for (int k = 0; k < 4; ++k) {
        if (text == NAMES[k]) {
            activation = ACTIVATIONS[k];
            return true;
        }
    }
    return false;
}

const char* activation_names() { return "sigmoid, tanh, relu or linear"; }

