/*
 * Checks the files that hold one part of a run of trials split into parts: a time for each trial,
 * with optional rare-event samples and repair samples. PartialRunText and WritePartialRun produce
 * the text, ParsePartialRun and ReadPartialRun read it back, and MergePartialRuns joins the parts
 * into one run in trial order, or refuses with a message that names the file at fault. The
 * builders make three parts that cover trials 0 to 3, 4 to 6 and 7 to 9 of a 10-trial run, with
 * values that need all 17 digits. A version-2 part carries a checksum over a byte layout that
 * Layout rebuilds independently; a version-1 part has none and reads back as unchecked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files/partial_run.h"
#include "tests/files/scratch_folder.h"

namespace velmira {
namespace {

// A run of 10 trials in three parts, with times that need all 17 digits.
std::vector<PartialRun> ThreeParts()
{
    std::vector<PartialRun> parts;
    // Firsts of 0, 4 and 7 with counts of 4, 3 and 3 cover trials 0 to 9 with no gap and no
    // overlap.
    const int64_t first[] = {0, 4, 7}, count[] = {4, 3, 3};
    for (int64_t k = 0; k < 3; ++k) {
        PartialRun p;
        // The id is written as 16 hexadecimal digits, "0123456789abcdef", which the refusal test
        // below edits.
        p.network = 0x0123456789abcdefull;
        p.start = "plant";
        // The quotes in the end node's id must be escaped in the text and come back unchanged.
        p.end = "substation \"a\"";
        // 4294967295 is the largest seed accepted; 4294967296 is refused below.
        p.seed = 4294967295u;
        p.trials = 10;
        p.part = k + 1;
        p.parts = 3;
        p.first = first[k];
        // Each time is one step below 1000/3 times the trial's number plus one, so a shorter text
        // would not read back to the same double.
        for (int64_t i = 0; i < count[k]; ++i) p.times.push_back(std::nextafter(1000.0 / 3 * double(first[k] + i + 1), 0.0));
        parts.push_back(p);
    }
    return parts;
}

// The same parts with rare-event samples at two times, values that need all 17 digits.
std::vector<PartialRun> ThreePartsWithSamples()
{
    std::vector<PartialRun> parts = ThreeParts();
    for (PartialRun& p : parts) {
        // Two mission times give two permutation and two turnip values per trial, against one mean
        // time per trial.
        p.rare.times = {0.5, 2.0};
        for (size_t i = 0; i < p.times.size(); ++i) {
            const double v = std::nextafter(1.0 / double(p.first + 3 + int64_t(i)), 0.0);
            p.rare.permutation.insert(p.rare.permutation.end(), {v * 1e-9, v});
            p.rare.turnip.insert(p.rare.turnip.end(), {v * 1e-300, v / 7.0});
            p.rare.mean_time.push_back(p.times[i] * 1.5);
        }
        // The work counts differ from part to part, so a merged total shows that each part was
        // added once, such as permutation work (13·0+2)+(13·4+2)+(13·7+2) = 151.
        p.rare.trial_work = 11 * p.first + 1;
        p.rare.permutation_work = 13 * p.first + 2;
        p.rare.turnip_work = 17 * p.first + 3;
    }
    return parts;
}

std::string MergeRefusal(const std::vector<PartialRun>& parts)
{
    std::vector<std::string> paths;
    // Parts are named p1.json, p2.json and so on by position, so the expected messages can name
    // them; an accepted merge returns "".
    for (size_t i = 0; i < parts.size(); ++i) paths.push_back("p" + std::to_string(i + 1) + ".json");
    try {
        MergePartialRuns(parts, paths);
    } catch (const PartialRunError& e) {
        return e.what();
    }
    return "";
}

class PartialRunFile : public ScratchFolder {};

TEST_F(PartialRunFile, ReadsBackBitForBit)
{
    for (const PartialRun& part : ThreeParts()) {
        // Each part is written to the same path, replacing the part before it.
        const std::string path = Path("part.json");
        WritePartialRun(path, part);
        const PartialRun back = ReadPartialRun(path);
        EXPECT_EQ(back.network, part.network);
        EXPECT_EQ(back.start, part.start);
        EXPECT_EQ(back.end, part.end);
        EXPECT_EQ(back.seed, part.seed);
        EXPECT_EQ(back.trials, part.trials);
        EXPECT_EQ(back.part, part.part);
        EXPECT_EQ(back.parts, part.parts);
        EXPECT_EQ(back.first, part.first);
        EXPECT_EQ(back.complete, part.complete);
        EXPECT_EQ(back.times, part.times);
    }
}

// A run of more than two terminals lists them all in place of a start and an
// end, and a merge holds every part to the same list, in the same order.
TEST_F(PartialRunFile, TerminalsReadBackAndMustBeTheSameInEveryPart)
{
    std::vector<PartialRun> parts = ThreeParts();
    for (PartialRun& p : parts) {
        p.terminals = {"plant", "substation \"a\"", "depot"};
        p.start = p.terminals[0];
        p.end = p.terminals[1];
    }
    const std::string text = PartialRunText(parts[0]);
    // A part that lists terminals writes no "start" field.
    EXPECT_EQ(text.find("\"start\""), std::string::npos) << text;
    WritePartialRun(Path("part.json"), parts[0]);
    const PartialRun back = ReadPartialRun(Path("part.json"));
    EXPECT_EQ(back.terminals, parts[0].terminals);
    EXPECT_EQ(back.start, "plant");
    EXPECT_EQ(back.end, "substation \"a\"");
    EXPECT_EQ(back.times, parts[0].times);
    EXPECT_EQ(MergePartialRuns(parts, {"a", "b", "c"}).terminals, parts[0].terminals);

    std::vector<PartialRun> reordered = parts;
    // Swapping two terminals in part 2 is refused, so the order of the list counts as well as its
    // members.
    std::swap(reordered[1].terminals[1], reordered[1].terminals[2]);
    EXPECT_NE(MergeRefusal(reordered).find("'p2.json' comes from another network or other nodes"), std::string::npos);
    std::vector<PartialRun> pair = parts;
    // A part with no terminal list cannot join parts that have one.
    pair[2].terminals.clear();
    EXPECT_NE(MergeRefusal(pair).find("'p3.json' comes from another network or other nodes"), std::string::npos);

    const auto refusal = [&text](const std::string& list) {
        std::string bad = text;
        const size_t at = bad.find("\"terminals\": ");
        // The replacement runs from the key to the first ']' after it, which is the whole terminal
        // array; the lambda returns "" when the text is accepted.
        bad.replace(at, bad.find(']', at) + 1 - at, "\"terminals\": " + list);
        try {
            ParsePartialRun(bad, "p.json");
        } catch (const PartialRunError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(refusal("[\"a\", \"b\"]").find("three or more node ids"), std::string::npos);
    EXPECT_NE(refusal("\"a,b,c\"").find("three or more node ids"), std::string::npos);
    EXPECT_NE(refusal("[\"a\", 2, \"c\"]").find("a terminal that is not a node id"), std::string::npos);
    EXPECT_NE(refusal("[\"a\", \"b\", \"a\"]").find("lists the terminal 'a' twice"), std::string::npos);
}

TEST(PartialRun, MergesPartsInAnyOrderIntoTrialOrder)
{
    std::vector<PartialRun> parts = ThreeParts();
    std::vector<double> expected;
    for (const PartialRun& p : parts) expected.insert(expected.end(), p.times.begin(), p.times.end());
    // The parts are given in reverse order, and the merge must still lay the times out by trial.
    std::reverse(parts.begin(), parts.end());
    const PartialRun whole = MergePartialRuns(parts, {"c", "b", "a"});
    EXPECT_EQ(whole.times, expected);
    // A merged run counts as a single part that starts at trial 0.
    EXPECT_EQ(whole.parts, 1);
    EXPECT_EQ(whole.first, 0);
    EXPECT_TRUE(whole.complete);
}

TEST_F(PartialRunFile, RareEventSamplesReadBackAndMergeBitForBit)
{
    std::vector<PartialRun> parts = ThreePartsWithSamples();
    for (const PartialRun& part : parts) {
        const PartialRun back = ParsePartialRun(PartialRunText(part), "p.json");
        EXPECT_EQ(back.rare.times, part.rare.times);
        EXPECT_EQ(back.rare.permutation, part.rare.permutation);
        EXPECT_EQ(back.rare.turnip, part.rare.turnip);
        EXPECT_EQ(back.rare.mean_time, part.rare.mean_time);
        EXPECT_EQ(back.rare.turnip_work, part.rare.turnip_work);
    }
    std::vector<double> turnip;
    // turnip is gathered in part order before parts 0 and 2 are swapped, so the merge must restore
    // trial order.
    for (const PartialRun& p : parts) turnip.insert(turnip.end(), p.rare.turnip.begin(), p.rare.turnip.end());
    std::swap(parts[0], parts[2]);
    const PartialRun whole = MergePartialRuns(parts, {"c", "b", "a"});
    EXPECT_EQ(whole.rare.turnip, turnip);
    EXPECT_EQ(whole.rare.mean_time.size(), 10u);
    EXPECT_EQ(whole.rare.range.count, 10);
    EXPECT_EQ(whole.rare.permutation_work, 2 + 4 * 13 + 2 + 7 * 13 + 2);

    std::vector<PartialRun> other = ThreePartsWithSamples();
    // Rare-event samples can be merged only when every part took them at the same mission times.
    other[1].rare.times = {0.5, 3.0};
    EXPECT_NE(MergeRefusal(other).find("'p2.json' holds rare-event samples at other times"), std::string::npos);
    std::string text = PartialRunText(ThreePartsWithSamples()[0]);
    // The 14 characters are `"mean_time": [`; one more value gives 11 mean times for 4 trials,
    // which is refused.
    text.replace(text.find("\"mean_time\": ["), 14, "\"mean_time\": [1, ");
    EXPECT_THROW(ParsePartialRun(text, "p.json"), PartialRunError);
}

// The same parts with the samples of trials with repair to t = 50.
std::vector<PartialRun> ThreePartsWithRepair()
{
    std::vector<PartialRun> parts = ThreeParts();
    for (PartialRun& p : parts) {
        p.repair.options.horizon = 50.0;
        // The repair range of each part is its own first trial and its count of trials, and all of
        // those trials were asked for.
        p.repair.range = {p.first, static_cast<int64_t>(p.times.size())};
        p.repair.asked = p.repair.range.count;
        for (size_t i = 0; i < p.times.size(); ++i) {
            p.repair.first_failure.push_back(p.times[i] * 3.0);
            p.repair.up_share.push_back(std::nextafter(1.0 - 1.0 / double(p.first + 3 + int64_t(i)), 0.0));
            // up_at_horizon alternates 0 and 1 with the trial number.
            p.repair.up_at_horizon.push_back(static_cast<uint8_t>((p.first + int64_t(i)) % 2));
        }
        p.repair.events = 100 * p.first + 5;
        // With searches of 10·first+1, the merge must total 1 + 41 + 71 = 113.
        p.repair.searches = 10 * p.first + 1;
    }
    return parts;
}

TEST_F(PartialRunFile, RepairSamplesReadBackAndMergeBitForBit)
{
    std::vector<PartialRun> parts = ThreePartsWithRepair();
    RepairSamples expected = parts[0].repair;
    for (const PartialRun& part : parts) {
        const PartialRun back = ParsePartialRun(PartialRunText(part), "p.json");
        EXPECT_EQ(back.repair.options.horizon, part.repair.options.horizon);
        EXPECT_EQ(back.repair.first_failure, part.repair.first_failure);
        EXPECT_EQ(back.repair.up_share, part.repair.up_share);
        EXPECT_EQ(back.repair.up_at_horizon, part.repair.up_at_horizon);
        EXPECT_EQ(back.repair.events, part.repair.events);
        EXPECT_EQ(back.repair.range.first, part.first);
        // expected starts as part 1's samples and takes parts 2 and 3 in trial order, since the
        // loop runs before the swap.
        if (part.part > 1) AppendRepairSamples(expected, part.repair);
    }
    std::swap(parts[0], parts[2]);
    const PartialRun whole = MergePartialRuns(parts, {"c", "b", "a"});
    EXPECT_EQ(whole.repair.first_failure, expected.first_failure);
    EXPECT_EQ(whole.repair.up_share, expected.up_share);
    EXPECT_EQ(whole.repair.up_at_horizon, expected.up_at_horizon);
    EXPECT_EQ(whole.repair.range.count, 10);
    EXPECT_TRUE(whole.repair.Complete());
    EXPECT_EQ(whole.repair.searches, 1 + 41 + 71);
    // A part written with no repair samples reads back with a range of 0 trials.
    EXPECT_EQ(ParsePartialRun(PartialRunText(ThreeParts()[0]), "p.json").repair.range.count, 0);

    std::vector<PartialRun> other = ThreePartsWithRepair();
    other[2].repair.options.horizon = 60.0;
    EXPECT_NE(MergeRefusal(other).find("'p3.json' holds trials with repair to another horizon"), std::string::npos);
    other = ThreePartsWithRepair();
    // A part with no repair samples among parts that have them is refused with the same horizon
    // message.
    other[1].repair = RepairSamples{};
    EXPECT_NE(MergeRefusal(other).find("'p2.json' holds trials with repair to another horizon"), std::string::npos);
    std::string text = PartialRunText(ThreePartsWithRepair()[0]);
    // The 19 characters are `"up_at_horizon": [0`; a 2 there is refused, since only 0 and 1 are
    // read.
    text.replace(text.find("\"up_at_horizon\": [0"), 19, "\"up_at_horizon\": [2");
    EXPECT_THROW(ParsePartialRun(text, "p.json"), PartialRunError);
}

TEST(PartialRun, RefusesPartsThatDoNotMakeOneRun)
{
    struct Case {
        const char* name;
        void (*change)(std::vector<PartialRun>&);
        const char* message;
    } cases[] = {
        {"another network", [](auto& p) { p[1].network ^= 1; }, "'p2.json' comes from another network"},
        {"another end", [](auto& p) { p[2].end = "x"; }, "'p3.json' comes from another network or other nodes"},
        {"another seed", [](auto& p) { p[1].seed = 1; }, "'p2.json' comes from another run"},
        {"another split", [](auto& p) { p[2].parts = 4; }, "'p3.json' comes from another run"},
        {"a part twice", [](auto& p) { p[2] = p[1]; }, "'p3.json' holds part 2, as 'p2.json' does"},
        {"a part missing", [](auto& p) { p.pop_back(); }, "part 3/3 of the run is missing"},
        {"a part stopped early", [](auto& p) { p[0].complete = false; }, "'p1.json' holds a part that was stopped"},
        {"a gap", [](auto& p) { p[1].first = 5; }, "'p2.json' does not start where the part before it ends"},
    };
    for (const Case& c : cases) {
        std::vector<PartialRun> parts = ThreeParts();
        c.change(parts);
        EXPECT_NE(MergeRefusal(parts).find(c.message), std::string::npos) << c.name << ": " << MergeRefusal(parts);
    }
    // Unchanged parts merge without a refusal, so every message above comes from its own change.
    EXPECT_EQ(MergeRefusal(ThreeParts()), "");
}

TEST(PartialRun, RefusesDocumentsThatAreNotPartialResults)
{
    const std::string good = PartialRunText(ThreeParts()[0]);
    // with replaces only the first occurrence of from in a valid part.
    const auto with = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"[1, 2]", "is not a partial result"},
        {"{", "is not valid JSON"},
        {with("\"version\": 2", "\"version\": 3"), "reads versions 1 and 2"},
        {with("\"times\": [", "\"times\": [" + std::string(100000, '[') + std::string(100000, ']') + ", "),
         "nests arrays and objects more than 64 deep at times[0][0]"},
        {with("\"seed\": ", "\"seed\": 1, \"seed\": "), "has the key \"seed\" twice in the top level"},
        {with("\"network\": \"0123456789abcdef\"", "\"network\": \"xyz\""), "16 hexadecimal digits"},
        {with("\"seed\": 4294967295", "\"seed\": 4294967296"), "above 4294967295"},
        {with("\"trials\": 10", "\"trials\": 0"), "\"trials\" that is not a whole number of at least 1"},
        {with("\"part\": [1, 3]", "\"part\": [4, 3]"), "does not fit its own run"},
        {with("\"trials\": 10", "\"trials\": 3"), "does not fit its own run"},
        {with("\"times\": [", "\"times\": [-1, "), "not a finite number of 0 or more"},
        {with("\"complete\": true", "\"complete\": 1"), "\"complete\" that is not true or false"},
    };
    for (const Case& c : cases) {
        try {
            ParsePartialRun(c.text, "p.json");
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const PartialRunError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // rfind at position 0 only checks that the message begins with this prefix.
            EXPECT_EQ(std::string(e.what()).rfind("The partial result 'p.json' ", 0), 0u) << e.what();
        }
    }
}

// One part with every kind of sample: times, rare-event samples and repair samples.
PartialRun PartWithEverySample()
{
    // Part 2's repair samples go with part 2's other values, so the repair range starts at the
    // part's own first trial.
    PartialRun part = ThreePartsWithSamples()[1];
    part.repair = ThreePartsWithRepair()[1].repair;
    return part;
}

// text with the first digit other than 0 of the first number after key
// changed (to 1, or 2 where it is 1): a value changed by far more than its
// last place, and still in its range.
std::string ChangeNumberAfter(std::string text, const std::string& key)
{
    const size_t at = text.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << key;
        return text;
    }
    // Zeros are skipped so that a "0." in front is not taken as the digit to change; for 0.333...,
    // the 3 becomes 1.
    const size_t digit = text.find_first_of("123456789", at + key.size());
    text[digit] = text[digit] == '1' ? '2' : '1';
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        // A missing from is recorded as a failure, and the text is returned unchanged.
        ADD_FAILURE() << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// A part whose values were changed after it was written is refused, whatever
// value it is; one written in another layout, with the same values, is not.
TEST(PartialRun, RefusesAPartWhoseValuesDoNotGiveItsChecksum)
{
    const PartialRun part = PartWithEverySample();
    const std::string text = PartialRunText(part);
    const std::string other = PartialRunText(ThreeParts()[1]);
    // This is the tail of another part's text from "checksum" on, a well-formed checksum that does
    // not fit this part's values.
    const std::string other_checksum = other.substr(other.find("\"checksum\""));
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // "": read as written
    };
    const Case cases[] = {
        {"a mission time", Replaced(text, "\"times\": [0.5, 2]", "\"times\": [0.5, 3]"), "does not match its checksum"},
        {"a trial's time", ChangeNumberAfter(text, "\"complete\": true, \"times\": ["), "does not match its checksum"},
        {"a permutation sample", ChangeNumberAfter(text, "\"permutation\": ["), "does not match its checksum"},
        {"a mean time", ChangeNumberAfter(text, "\"mean_time\": ["), "does not match its checksum"},
        {"a turnip sample", ChangeNumberAfter(text, "\"turnip\": ["), "does not match its checksum"},
        {"a rare-event work", ChangeNumberAfter(text, "\"work\": ["), "does not match its checksum"},
        {"a first failure", ChangeNumberAfter(text, "\"first_failure\": ["), "does not match its checksum"},
        {"an up share", ChangeNumberAfter(text, "\"up_share\": ["), "does not match its checksum"},
        {"an up at the horizon", Replaced(text, "\"up_at_horizon\": [0", "\"up_at_horizon\": [1"),
         "does not match its checksum"},
        {"the repair events", ChangeNumberAfter(text, "\"events\": "), "does not match its checksum"},
        {"the seed", Replaced(text, "\"seed\": 4294967295", "\"seed\": 4294967294"), "does not match its checksum"},
        {"the end node", Replaced(text, "substation \\\"a\\\"", "substation \\\"b\\\""), "does not match its checksum"},
        {"stopped early", Replaced(text, "\"complete\": true", "\"complete\": false"), "does not match its checksum"},
        {"another part's checksum", text.substr(0, text.find("\"checksum\"")) + other_checksum,
         "does not match its checksum"},
        {"no checksum", Replaced(text, ",\n\"checksum\"", ", \"sum\""), "has no field \"checksum\""},
        {"a checksum that is no number", Replaced(text, "\"checksum\": \"", "\"checksum\": \"x"),
         "has a field \"checksum\" that is not 16 hexadecimal digits"},
        {"on one line", [&text] {
             // Taking out every line break changes the layout and not the values, so the checksum
             // still fits.
             std::string line = text;
             line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
             return line;
         }(), ""},
        {"a number in another form", Replaced(text, "\"horizon\": 50", "\"horizon\": 5.0e1"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case meant to be refused must differ from the text as written; a case meant to be read
        // must not be empty.
        ASSERT_NE(c.text, c.message.empty() ? std::string() : text);
        try {
            const PartialRun back = ParsePartialRun(c.text, "p.json");
            EXPECT_EQ(c.message, "") << "read";
            EXPECT_EQ(back.times, part.times);
            EXPECT_EQ(back.rare.turnip, part.rare.turnip);
            EXPECT_EQ(back.repair.up_share, part.repair.up_share);
            EXPECT_TRUE(back.checked);
        } catch (const PartialRunError& e) {
            EXPECT_NE(c.message, "") << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("The partial result 'p.json' " + c.message, 0), 0u) << e.what();
        }
    }
}

// The bytes the checksum is taken over, as the header lays them out, built
// here on their own so that a change to the layout shows.
class Layout {
public:
    void Integer(uint64_t value)
    {
        // Each integer is laid out as 8 bytes, lowest byte first, whatever the byte order of the
        // machine.
        for (int shift = 0; shift < 64; shift += 8) bytes_.push_back(char(value >> shift & 0xff));
    }
    void Number(double value)
    {
        uint64_t bits;
        // The double's bit pattern is used, so -0.0 and 0.0 give different bytes.
        std::memcpy(&bits, &value, 8);
        Integer(bits);
    }
    void Numbers(const std::vector<double>& values)
    {
        // Each list and each text is preceded by its length, so "ab" then "c" lays out differently
        // from "a" then "bc".
        Integer(values.size());
        for (double v : values) Number(v);
    }
    void Text(const std::string& text)
    {
        Integer(text.size());
        bytes_ += text;
    }
    void Byte(char byte) { bytes_.push_back(byte); }
    uint64_t Fnv1a() const
    {
        // This is 64-bit FNV-1a: each byte is XORed in and then multiplied by the prime, which
        // wraps modulo 2 to the 64th.
        uint64_t hash = 14695981039346656037ull;
        for (char c : bytes_) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
        return hash;
    }

private:
    std::string bytes_;
};

TEST(PartialRun, TheChecksumIsFnv1aOverTheValuesLaidOutAsDocumented)
{
    PartialRun with_terminals = ThreeParts()[2];
    with_terminals.terminals = {"plant", "substation \"a\"", "depot"};
    for (const PartialRun& part : {ThreeParts()[0], with_terminals, PartWithEverySample()}) {
        Layout layout;
        layout.Integer(part.network);
        layout.Text(part.start);
        layout.Text(part.end);
        layout.Integer(part.terminals.size());
        for (const std::string& id : part.terminals) layout.Text(id);
        layout.Integer(part.seed);
        for (int64_t value : {part.trials, part.part, part.parts, part.first}) layout.Integer(uint64_t(value));
        layout.Byte(part.complete ? 1 : 0);
        layout.Numbers(part.times);
        for (const std::vector<double>* samples :
             {&part.rare.times, &part.rare.permutation, &part.rare.mean_time, &part.rare.turnip})
            layout.Numbers(*samples);
        for (int64_t work : {part.rare.trial_work, part.rare.permutation_work, part.rare.turnip_work})
            layout.Integer(uint64_t(work));
        // The horizon is laid out only when the part has repair samples; otherwise 0.0 takes its
        // place.
        layout.Number(part.repair.range.count > 0 ? part.repair.options.horizon : 0.0);
        layout.Numbers(part.repair.first_failure);
        layout.Numbers(part.repair.up_share);
        layout.Integer(part.repair.up_at_horizon.size());
        for (uint8_t up : part.repair.up_at_horizon) layout.Integer(up);
        layout.Integer(uint64_t(part.repair.events));
        layout.Integer(uint64_t(part.repair.searches));
        EXPECT_EQ(PartialRunChecksum(part), layout.Fnv1a()) << part.part;
        char hex[17];
        // The checksum is written as 16 lower-case, zero-padded hexadecimal digits, as the last
        // field before "}\n".
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(layout.Fnv1a()));
        EXPECT_NE(PartialRunText(part).find("\"checksum\": \"" + std::string(hex) + "\"}\n"), std::string::npos);
    }
}

// A part of version 1, from before the checksum, is read as it stands and
// marked unchecked: nothing in it can say whether it was changed.
TEST(PartialRun, APartOfVersion1IsReadUnchecked)
{
    const PartialRun part = PartWithEverySample();
    std::string text = PartialRunText(part);
    text = Replaced(text, "\"version\": 2", "\"version\": 1");
    // Removing the checksum field and marking the text as version 1 gives a part as it stood
    // before checksums existed.
    text = text.substr(0, text.find(",\n\"checksum\"")) + "}\n";
    const PartialRun back = ParsePartialRun(text, "p.json");
    EXPECT_FALSE(back.checked);
    EXPECT_EQ(back.times, part.times);
    EXPECT_EQ(back.repair.first_failure, part.repair.first_failure);
    // A version-1 part with a changed value is still read, and is marked unchecked.
    EXPECT_FALSE(ParsePartialRun(ChangeNumberAfter(text, "\"up_share\": ["), "p.json").checked);
    EXPECT_TRUE(ParsePartialRun(PartialRunText(part), "p.json").checked);
}

}  // namespace
}  // namespace velmira
