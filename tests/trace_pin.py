#!/usr/bin/env python3
"""The pinned trace of tests/trace_test.cpp, computed apart from the program.

Python's floats are IEEE doubles with every operation rounded on its own, as
the program's; e^x is taken from the decimal module at 50 digits and then
rounded to the nearest double, which is the correctly rounded e^x but at a
midpoint, and no e^x of a double lies on one. The text follows the layout
that formats/trace_file.cpp writes; run

    python3 tests/trace_pin.py

and paste its output between the R"( and )" of the pinned text.
"""
from decimal import Decimal, getcontext
import re

getcontext().prec = 50


def exp(x):
    return float(Decimal(x).exp())


def num(v):
    """17 significant digits in general notation, three exponent digits."""
    if v == 0:
        return "-0" if str(v).startswith("-") else "0"
    text = "%.17g" % v
    m = re.fullmatch(r"(-?[0-9.]+)e([+-])([0-9]+)", text)
    if m:
        return "%se%s%03d" % (m.group(1), m.group(2), int(m.group(3)))
    return text


SIZES = [2, 1, 1]
# In storage order: matrix 0 rows (input 1, input 2, bias), then matrix 1
# rows (hidden 1, bias).
WEIGHTS = [float.fromhex(h) for h in ("0x1.8p-2", "-0x1.4p-1", "0x1p-3", "0x1.2p-1", "-0x1.cp-2")]
PATTERN = [0.3, 0.75, 0.9]
NUMBER, COUNT, RATE = 2, 3, 0.7

lines = []
out = lines.append


def name(l, i):
    return "%d.%d" % (l + 1, i + 1)


def wname(l, j, i):
    return name(l, j) + "-" + name(l + 1, i)


def equation(left, formula, numbers, value):
    pad = "    " + " " * len(left) + " = "
    if formula:
        out("    " + left + " = " + formula)
        out(pad + numbers)
    else:
        out("    " + left + " = " + numbers)
    out(pad + num(value))


def sum_line(left, sign, text):
    out("    " + " " * len(left) + " " + sign + " " + text)


def heading(l):
    if l == 0:
        return "Layer %d, the inputs" % (l + 1)
    if l == len(SIZES) - 1:
        return "Layer %d, the outputs" % (l + 1)
    return "Layer %d, hidden" % (l + 1)


# The matrices as [source][destination] lists, the bias row last.
mats, at = [], 0
for l in range(len(SIZES) - 1):
    rows = []
    for j in range(SIZES[l] + 1):
        rows.append(WEIGHTS[at:at + SIZES[l + 1]])
        at += SIZES[l + 1]
    mats.append(rows)
last = len(SIZES) - 1
inputs, targets = PATTERN[:SIZES[0]], PATTERN[SIZES[0]:]

out("One training step, traced: the net %s, pattern %d of %d." % ("-".join(map(str, SIZES)), NUMBER, COUNT))
out("Units are named layer.unit, both counted from 1: layer 1 holds the inputs,")
src, dst = name(0, SIZES[0] - 1), name(1, SIZES[1] - 1)
out("layer %d the outputs. Weight %s-%s joins unit %s to unit %s;" % (last + 1, src, dst, src, dst))
out("bias %s is unit %s's. Each number has up to 17 significant digits," % (dst, dst))
out("which give back its double exactly; each operation is rounded to a double")
out("on its own, in the order written.")
out("")
out("The pattern and the rate")
for j, v in enumerate(inputs):
    out("  input %s = %s" % (name(0, j), num(v)))
for i, v in enumerate(targets):
    out("  target %s = %s" % (name(last, i), num(v)))
out("  rate = " + num(RATE))
out("")
out("The forward pass: sum = 0 + each source unit * its weight, in source order,")
out("then + the bias; output = 1 / (e^-sum + 1).")
units = [inputs]
for l in range(last):
    out("")
    out(heading(l + 1))
    layer = []
    for i in range(SIZES[l + 1]):
        out("  unit " + name(l + 1, i))
        out("    sum = 0")
        s = 0.0
        for j in range(SIZES[l]):
            w = mats[l][j][i]
            sum_line("sum", "+", "unit %s * weight %s = %s * %s" % (name(l, j), wname(l, j, i), num(units[l][j]), num(w)))
            s = s + units[l][j] * w
        b = mats[l][SIZES[l]][i]
        sum_line("sum", "+", "bias %s = %s" % (name(l + 1, i), num(b)))
        s = s + b
        sum_line("sum", "=", num(s))
        e = exp(-s)
        equation("e^-sum", "", "e^(%s)" % num(-s), e)
        d = e + 1.0
        equation("e^-sum + 1", "", num(e) + " + 1", d)
        y = 1.0 / d
        equation("output", "1 / (e^-sum + 1)", "1 / " + num(d), y)
        layer.append(y)
    units.append(layer)


def slope_of(letter, y):
    c = 1.0 - y
    equation("1 - " + letter, "", "1 - " + num(y), c)
    s = y * c
    equation("slope", "%s * (1 - %s)" % (letter, letter), num(y) + " * " + num(c), s)
    return s


terms = [None] * len(SIZES)
out("")
out("The output error terms: term = (o * (1 - o)) * (t - o), the slope first,")
out("o the output and t its target.")
out("")
out(heading(last))
terms[last] = []
for i in range(SIZES[last]):
    out("  unit " + name(last, i))
    o = units[last][i]
    s = slope_of("o", o)
    err = targets[i] - o
    equation("error", "t - o", num(targets[i]) + " - " + num(o), err)
    t = s * err
    equation("term", "slope * error", num(s) + " * " + num(err), t)
    terms[last].append(t)
if last >= 2:
    out("")
    out("The hidden error terms, from the outputs' side, through the old weights:")
    out("back sum = 0 + each next unit's term * the weight to it, in next-unit order;")
    out("term = (h * (1 - h)) * back sum, the slope first, h the unit's output.")
    for l in range(last - 1, 0, -1):
        out("")
        out(heading(l))
        terms[l] = []
        for i in range(SIZES[l]):
            out("  unit " + name(l, i))
            out("    back sum = 0")
            bs = 0.0
            for k in range(SIZES[l + 1]):
                w = mats[l][i][k]
                sum_line("back sum", "+", "term %s * weight %s = %s * %s" % (name(l + 1, k), wname(l, i, k), num(terms[l + 1][k]), num(w)))
                bs = bs + w * terms[l + 1][k]
            sum_line("back sum", "=", num(bs))
            s = slope_of("h", units[l][i])
            t = s * bs
            equation("term", "slope * back sum", num(s) + " * " + num(bs), t)
            terms[l].append(t)
out("")
out("The weights and biases, in the order of the weight file:")
out("step = rate * term of the unit the weight leads to;")
out("change = step * source unit; after = before + change;")
out("a bias's change is the step itself.")
for l in range(last):
    out("")
    out("From layer %d to layer %d" % (l + 1, l + 2))
    steps = []
    for i in range(SIZES[l + 1]):
        out("  unit " + name(l + 1, i))
        st = RATE * terms[l + 1][i]
        equation("step", "rate * term " + name(l + 1, i), num(RATE) + " * " + num(terms[l + 1][i]), st)
        steps.append(st)
    for j in range(SIZES[l]):
        for i in range(SIZES[l + 1]):
            out("  weight " + wname(l, j, i))
            ch = steps[i] * units[l][j]
            equation("change", "step %s * unit %s" % (name(l + 1, i), name(l, j)), num(steps[i]) + " * " + num(units[l][j]), ch)
            before = mats[l][j][i]
            equation("after", "before + change", num(before) + " + " + num(ch), before + ch)
    for i in range(SIZES[l + 1]):
        out("  bias " + name(l + 1, i))
        before = mats[l][SIZES[l]][i]
        equation("after", "before + step " + name(l + 1, i), num(before) + " + " + num(steps[i]), before + steps[i])

print("\n".join(lines))
