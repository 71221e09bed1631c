// The loader of the files the options name, shared by the console and the
// page: which text it asks its source for, in what order, for what shape,
// and the messages and warnings it gives. The texts come from memory, as
// the page hands them over; the console's files are the command-line tests'.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/options.h"
#include "console/start_files.h"
#include "formats/weight_file.h"
#include "network/shape.h"

namespace {

// A text that does not parse fails the running test with the parser's own message, but the test
// goes on with whatever parse_shape left in the shape.
Shape shape_of(const std::string& text) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << problem;
    return shape;
}

// A weight file of a net of that shape, every weight 0.
std::string weight_text(const std::string& shape) { return weight_file_text(make_network(shape_of(shape)), 6); }

// What the loader asked of its source, and the texts it hands over.
struct Source {
    // texts() fills these members by position, so their order must match its list; all four are
    // strings, and a swapped pair would still compile.
    std::string weights, patterns, test, queries;
    bool opens;  // false: as a file that cannot be opened
    std::vector<std::pair<StartFile, std::string>> asked;

    // The returned function keeps a pointer to this object, so the Source must outlive it and stay
    // where it is. The tests read `asked` from the same object after the call.
    FileSource reader() {
        return [this](StartFile kind, const std::string& name, const ReadFile& read, std::string& problem) {
            // Noted before the check below, so that a file that cannot be opened counts as asked
            // for too.
            asked.emplace_back(kind, name);
            if (!opens) {
                problem = "it is not there";
                return false;
            }
            // The buffer lives for this one call, so `read` must take all it needs before it
            // returns.
            std::stringbuf in(kind == StartFile::weights    ? weights
                              : kind == StartFile::patterns ? patterns
                              : kind == StartFile::test     ? test
                                                            : queries);
            return read(in, problem);
        };
    }
};

Source texts(std::string weights = "", std::string patterns = "", std::string test = "", std::string queries = "",
             bool opens = true) {
    return {std::move(weights), std::move(patterns), std::move(test), std::move(queries), opens, {}};
}

// Four patterns of two inputs and one target: they fit a 2-3-1 net and not the default one, which
// takes six and two.
const std::string XOR = "0 0 0\n0 1 1\n1 0 1\n1 1 0\n";

TEST(StartFiles, EachFileIsAskedForByItsKindAndNameWeightsFirstAndTheirShapeReadsTheRest) {
    Options options;
    // The names are set in the reverse of the order expected, so that the order seen is the
    // loader's and not the one they were given in.
    options.query_name = "q.txt";
    options.test_name = "t.txt";
    options.patterns_name = "p.txt";
    options.load_name = "w.txt";
    // No --shape is set here: three numbers make a pattern only because the weights, read first,
    // are of a 2-3-1 net. The first query has inputs alone, the second a target as well.
    Source source = texts(weight_text("2-3-1"), XOR, "0 1 1\n", "1 1\n0 1 0.5\n");
    StartFiles files;
    std::vector<std::string> warnings;
    EXPECT_EQ(load_start_files(options, source.reader(), files, warnings), "");
    const std::vector<std::pair<StartFile, std::string>> asked = {{StartFile::weights, "w.txt"},
                                                                  {StartFile::patterns, "p.txt"},
                                                                  {StartFile::test, "t.txt"},
                                                                  {StartFile::queries, "q.txt"}};
    EXPECT_EQ(source.asked, asked);
    EXPECT_EQ(shape_text(files.network.shape), "2-3-1");
    EXPECT_EQ(files.patterns.values, std::vector<double>({0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0}));
    EXPECT_EQ(files.test_patterns.values, std::vector<double>({0, 1, 1}));
    EXPECT_EQ(files.queries.values, std::vector<double>({1, 1, 0, 0, 1, 0.5}));
    // A query without a target still takes a full row of three, its last place filled with 0; this
    // mark tells that 0 from a target that was given. So "1 1" becomes 1, 1, 0 marked 0, and "0 1
    // 0.5" is marked 1.
    EXPECT_EQ(files.queries.targeted, std::vector<char>({0, 1}));
    EXPECT_TRUE(warnings.empty());
}

TEST(StartFiles, NothingNamedIsNothingAskedAndTheShapeOrTheDefault) {
    // The empty text stands for no --shape at all.
    for (const char* shape : {"", "3-2-1"}) {
        Options options;
        options.shaped = *shape != '\0';
        options.shape = options.shaped ? shape_of(shape) : Shape{};
        Source source = texts();
        StartFiles files;
        std::vector<std::string> warnings;
        EXPECT_EQ(load_start_files(options, source.reader(), files, warnings), "");
        EXPECT_TRUE(source.asked.empty());
        EXPECT_EQ(shape_text(files.network.shape), options.shaped ? shape : "6-10-10-2");
        // The built-in table is expected under 3-2-1 too, although its width differs from that
        // net's; the test of refusals below shows that this matters once the patterns are to be
        // printed.
        EXPECT_EQ(pattern_count(files.patterns), 20U) << "the built-in twenty";
    }
}

struct Refusal {
    const char* what;
    Options options;
    Source source;
    std::string message;
    bool whole;  // the whole message, or its start, the reader's own words following
};

// The member pointer picks which file name is set. An empty shape leaves `shaped` false, as when
// --shape is not given.
Options with(std::string Options::*file, const char* name, const char* shape = "") {
    Options options;
    options.*file = name;
    options.shaped = *shape != '\0';
    if (options.shaped) {
        options.shape = shape_of(shape);
    }
    return options;
}

TEST(StartFiles, AFileThatCannotBeTakenIsRefusedWithItsNameAndTheNextIsNotAskedFor) {
    // With all four named, a loader that went on after a refusal would ask for one file more, and
    // the count at the end of the loop would show it.
    Options all_four = with(&Options::load_name, "w.txt");
    all_four.patterns_name = "p.txt";
    all_four.test_name = "t.txt";
    all_four.query_name = "q.txt";
    const std::string net = weight_text("2-3-1");
    // Each case spoils one text and leaves those before it good, so the refusal must come from
    // that file. The eight numbers given as patterns would suit the default net, but the loaded
    // one takes three. The traced net's count includes the biases: 1001 * 1000 + 1001 * 1 =
    // 1002001.
    std::vector<Refusal> cases = {
        {"unopened weights", all_four, texts(net, XOR, XOR, XOR, false),
         "cannot load weights from \"w.txt\": it is not there", true},
        {"broken weights", all_four, texts("x", XOR, XOR, XOR), "cannot load weights from \"w.txt\": ", false},
        {"weights of another shape than --shape", with(&Options::load_name, "w.txt", "3-2-1"), texts(net),
         "the weights in \"w.txt\" are of the shape 2-3-1, but --shape gives 3-2-1", true},
        {"patterns of the default shape for the loaded one", all_four, texts(net, "1 2 3 4 5 6 0 1\n", XOR, XOR),
         "cannot read patterns from \"p.txt\": line 1: ", false},
        {"held-out patterns", all_four, texts(net, XOR, "0 1\n", XOR),
         "cannot read held-out patterns from \"t.txt\": ", false},
        {"figures", all_four, texts(net, XOR, XOR, "0 1 1 1\n"), "cannot read figures from \"q.txt\": ", false},
        {"a net too large to trace", with(&Options::trace_name, "trace.txt", "1000-1000-1"), texts(),
         "--trace writes out every weight of a step, and the net 1000-1000-1 has 1002001, more than the 100000 a "
         "trace takes",
         true},
    };
    Options printed = with(&Options::load_name, "w.txt");
    // Printing is what makes the table's width matter: the loaded net has two inputs and one
    // output, the table six and two.
    printed.print_patterns = true;
    cases.push_back({"the built-in patterns to print for another net", printed, texts(net),
                     "the built-in patterns have 6 inputs and 2 targets, but the net 2-3-1 does not; --patterns FILE "
                     "names others",
                     true});
    // Taken by reference and not const, since reader() notes what is asked in the case's own
    // source.
    for (Refusal& refusal : cases) {
        StartFiles files;
        std::vector<std::string> warnings;
        const std::string message = load_start_files(refusal.options, refusal.source.reader(), files, warnings);
        if (refusal.whole) {
            EXPECT_EQ(message, refusal.message) << refusal.what;
        } else {
            EXPECT_EQ(message.substr(0, refusal.message.size()), refusal.message) << refusal.what;
            // The message must be longer than the start given, so that a refusal without the
            // reader's reason after the colon fails.
            EXPECT_GT(message.size(), refusal.message.size()) << refusal.what;
        }
        // The one it refused is the last one asked for.
        if (!refusal.source.asked.empty()) {
            const StartFile last = refusal.source.asked.back().first;
            // This counts on the kinds being numbered from 0 in the order they are asked for, and
            // on each case naming every kind before the one refused. Held-out patterns refused:
            // kind 2, so three files asked for.
            const std::size_t before = static_cast<std::size_t>(last) + 1;
            EXPECT_EQ(refusal.source.asked.size(), before) << refusal.what;
        }
    }
}

bool ends_with(const std::string& text, const std::string& end) {
    // The sizes are compared first, because the unsigned subtraction would wrap round for a text
    // shorter than the end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(StartFiles, TargetsNoSigmoidReachesAreWarnedOfUnlessThePatternsAreOnlyPrinted) {
    // A sigmoid's output stays between 0 and 1, so the target 2 is out of its reach.
    const std::string reaching = "0 0 2\n0 1 1\n";
    for (const bool printing : {false, true}) {
        Options options = with(&Options::patterns_name, "p.txt", "2-3-1");
        options.test_name = "t.txt";
        options.print_patterns = printing;
        // Both files hold the same text, so the difference in the number of warnings comes from
        // `printing` alone.
        Source source = texts("", reaching, reaching);
        StartFiles files;
        std::vector<std::string> warnings;
        EXPECT_EQ(load_start_files(options, source.reader(), files, warnings), "");
        // An ASSERT, since the lines below index into the warnings and must not run on a list that
        // is too short.
        ASSERT_EQ(warnings.size(), printing ? 1U : 2U);
        if (!printing) {
            // rfind from position 0 can match at the very start only, so the result 0 means that
            // the text begins so.
            EXPECT_EQ(warnings[0].rfind("warning: patterns from \"p.txt\", ", 0), 0U) << warnings[0];
            EXPECT_TRUE(ends_with(warnings[0], "; trained on as given (--scale maps every column to 0..1)")) << warnings[0];
        }
        // The held-out warning comes last either way: the second of two, or the only one.
        const std::string& held_out = warnings.back();
        EXPECT_EQ(held_out.rfind("warning: held-out patterns from \"t.txt\", ", 0), 0U) << held_out;
        EXPECT_TRUE(ends_with(held_out, "; measured as given (--scale maps every column to 0..1)")) << held_out;
    }
}

}  // namespace
