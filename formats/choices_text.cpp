/*
 * Builds the text by testing each training choice against its default in a fixed order; the form
 * for titles is made from that same text.
 */
#include "formats/choices_text.h"

#include "formats/number_text.h"

std::string choices_text(const Choices& choices) {
    std::string text;
    // The separator depends on what is already there, so whichever part comes first gets none:
    // relu outputs aside, shuffling alone gives "shuffled".
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (choices.hidden != Activation::sigmoid) {
        add(std::string(activation_name(choices.hidden)) + " hidden units");
    }
    if (choices.output != Activation::sigmoid) {
        add(std::string(activation_name(choices.output)) + " outputs");
    }
    if (choices.momentum != 0.0) {
        add("momentum " + format_shortest(choices.momentum));
    }
    if (choices.shuffle) {
        add("shuffled");
    }
    return text;
}

std::string choices_part(const Choices& choices) {
    const std::string text = choices_text(choices);
    return text.empty() ? text : ", " + text;
}

// Seventeen significant digits bring a finite double back unchanged when read.
std::string momentum_text(double momentum) { return format_number(momentum, EXACT_DIGITS); }
