// The training choices a net is made with, beside its shape: the activation
// of its hidden layers and of its output layer, the momentum of its steps,
// and whether each pass takes the patterns in a shuffled order. The default
// of each is the program's plain net: sigmoid units, no momentum, the
// patterns in file order.
//
// A unit's value y from its net sum x, each operation rounded on its own in
// this order, the exponential our own (reference.h computes them so, and
// every kernel after it):
//   sigmoid  e = exp(-x); s = e + 1; y = 1 / s
//   tanh     e = exp(-(2 * x)); s = e + 1; q = 2 / s; y = q - 1
//   relu     y = x where x > 0, else +0.0
//   linear   y = x
// Its slope, from the value y:
//   sigmoid  c = 1 - y; y * c
//   tanh     p = y * y; 1 - p
//   relu     1.0 where y > 0, else 0.0
//   linear   1.0
#pragma once

#include <string>

enum class Activation { sigmoid, tanh, relu, linear };

struct Choices {
    Activation hidden = Activation::sigmoid;  // every hidden layer
    Activation output = Activation::sigmoid;  // the output layer
    double momentum = 0.0;                    // 0 <= momentum < 1; 0 is the plain step
    bool shuffle = false;                     // each pass in a newly shuffled order
};

bool operator==(const Choices& a, const Choices& b);
bool operator!=(const Choices& a, const Choices& b);

// Whether every choice is the default: sigmoid units, no momentum, file order.
bool is_default_choices(const Choices& choices);

// Whether the net's arithmetic is the plain sigmoid step's: the shuffle aside.
inline bool plain_steps(const Choices& choices) {
    return choices.hidden == Activation::sigmoid && choices.output == Activation::sigmoid &&
           choices.momentum == 0.0;
}

// "sigmoid", "tanh", "relu", "linear".
const char* activation_name(Activation activation);
// The activation of that name; false, `activation` untouched, for another text.
bool parse_activation(const std::string& text, Activation& activation);
// "sigmoid, tanh, relu or linear", for messages.
const char* activation_names();
