/*
 * Keeps one machine's part of a run as JSON text, reads it back with every field checked, and
 * joins the parts of a run into one. PartialRunText writes the fields by hand, the times and the
 * optional "rare" and "repair" samples as arrays, and ends with an FNV-1a checksum that
 * PartialRunChecksum takes over the values in memory. WritePartialRun replaces the file with that
 * text. ReadPartialRun reads at most 16 GiB; ParsePartialRun checks each field, parses the samples
 * after the times whose count sizes their arrays, and for version 2 recomputes the checksum last.
 * MergePartialRuns checks that the parts share one run and appends them by part number into a run
 * of part 1 of 1.
 */
#include "files/partial_run.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "files/atomic_file.h"
#include "files/json_text.h"
#include "files/file_bytes.h"
#include "files/json_document.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "velmira-partial-run";
constexpr int kVersion = 2;           // the version this velmira-cli writes
constexpr int kUncheckedVersion = 1;  // read too: from before the checksum
// A part holds some 20 bytes a trial: 16 GiB is room for 800 million trials,
// more than one machine's part of any run should take.
constexpr int64_t kMaxPartialRunBytes = int64_t{16} << 30;

// Writes sixteen lowercase hexadecimal digits with leading zeros, the form the readers of
// "network" and "checksum" require: 255 gives 00000000000000ff, and the 17th char holds the
// terminator.
std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

PartialRunError Failure(const std::string& path, const std::string& what)
{
    return PartialRunError("The partial result '" + path + "' " + what);
}

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw Failure(path, what); }

// A missing field fails; a field that is present with the wrong type is left for the caller to
// check.
const json& Field(const json& root, const char* name, const std::string& path)
{
    const auto it = root.find(name);
    if (it == root.end()) Fail(path, std::string("has no field \"") + name + "\"");
    return *it;
}

// Only JSON integers pass: 3.0 written with a point is refused, like any value below least.
int64_t Whole(const json& value, const char* name, const std::string& path, int64_t least)
{
    if (!value.is_number_integer() || value.get<int64_t>() < least)
        Fail(path, std::string("has a field \"") + name + "\" that is not a whole number of at least " +
                       std::to_string(least));
    return value.get<int64_t>();
}

// Appends ', "name": [...]' after a field already written, and breaks the line before each eighth
// value after the first: index 8, 16, ... starts a new line.
void AddNumbers(std::string& text, const char* name, const std::vector<double>& values)
{
    text += std::string(", \"") + name + "\": [";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += i % 8 ? ", " : ",\n";
        text += JsonNumber(values[i]);
    }
    text += "]";
}

// Requires exactly count values, each from 0 to most. The tests are written as !(v >= 0) and !(v
// <= most), so any value that compares false fails; with most the largest double, infinities fail
// too.
std::vector<double> Numbers(const json& parent, const char* name, size_t count, double most,
                            const std::string& path)
{
    const json& values = Field(parent, name, path);
    if (!values.is_array() || values.size() != count)
        Fail(path, std::string("has a field \"") + name + "\" that is not an array of " + std::to_string(count) +
                       " numbers");
    std::vector<double> out;
    out.reserve(count);
    for (const json& v : values) {
        if (!v.is_number() || !(v.get<double>() >= 0.0) || !(v.get<double>() <= most))
            Fail(path, std::string("has a value in \"") + name + "\" that is not a number from 0 to " +
                           (most == 1.0 ? "1" : "a finite bound"));
        out.push_back(v.get<double>());
    }
    return out;
}

// count is the number of times already read, so the run's "times" must be parsed first, and each
// array's length is tied to it: with 100 trials and 3 sample times, permutation holds 300 values.
RareEventSamples ParseRare(const json& rare, const PartialRun& run, const std::string& path)
{
    RareEventSamples samples;
    const size_t count = run.times.size();
    const json& times = Field(rare, "times", path);
    if (!times.is_array() || times.empty()) Fail(path, "has a \"rare\" field whose \"times\" are not a list of times");
    // The sample times take their own length, which the check above makes at least one.
    samples.times = Numbers(rare, "times", times.size(), std::numeric_limits<double>::max(), path);
    samples.permutation = Numbers(rare, "permutation", count * samples.times.size(), 1.0, path);
    // No means where the orders give none (parallel links merged): the MTTF is then the trials'.
    const json& mean_time = Field(rare, "mean_time", path);
    // For a part with trials, an empty mean_time means no orders. For a part of 0 trials, an empty
    // array is read as its 0 means, so has_orders stays true; a mean_time that is not an array
    // fails in Numbers.
    samples.has_orders = !(mean_time.is_array() && mean_time.empty() && count > 0);
    if (samples.has_orders)
        samples.mean_time = Numbers(rare, "mean_time", count, std::numeric_limits<double>::max(), path);
    const json& turnip = Field(rare, "turnip", path);
    // turnip is read only when it is a non-empty array; otherwise it stays empty.
    if (turnip.is_array() && !turnip.empty())
        samples.turnip = Numbers(rare, "turnip", count * samples.times.size(), 1.0, path);
    const json& work = Field(rare, "work", path);
    if (!work.is_array() || work.size() != 3) Fail(path, "has a \"rare\" field whose \"work\" is not [t, p, u]");
    samples.trial_work = Whole(work[0], "work", path, 0);
    samples.permutation_work = Whole(work[1], "work", path, 0);
    samples.turnip_work = Whole(work[2], "work", path, 0);
    // The samples cover trials first to first + count - 1 of the run.
    samples.range = {run.first, static_cast<int64_t>(count)};
    samples.asked = samples.range.count;
    return samples;
}

// Writes work before the arrays. The field order differs from the checksum's, which is taken from
// the parsed values, not the text.
void AddRare(std::string& text, const RareEventSamples& rare)
{
    text += ",\n\"rare\": {\"work\": [" + std::to_string(rare.trial_work) + ", " +
            std::to_string(rare.permutation_work) + ", " + std::to_string(rare.turnip_work) + "]";
    AddNumbers(text, "times", rare.times);
    AddNumbers(text, "permutation", rare.permutation);
    AddNumbers(text, "mean_time", rare.mean_time);
    AddNumbers(text, "turnip", rare.turnip);
    text += "}";
}

RepairSamples ParseRepair(const json& repair, const PartialRun& run, const std::string& path)
{
    RepairSamples samples;
    const size_t count = run.times.size();
    const json& horizon = Field(repair, "horizon", path);
    // Written as !(horizon > 0), so that NaN fails as well as 0 and negative values.
    if (!horizon.is_number() || !(horizon.get<double>() > 0.0) || !std::isfinite(horizon.get<double>()))
        Fail(path, "has a \"repair\" field whose \"horizon\" is not a finite time above 0");
    samples.options.horizon = horizon.get<double>();
    samples.first_failure = Numbers(repair, "first_failure", count, std::numeric_limits<double>::max(), path);
    samples.up_share = Numbers(repair, "up_share", count, 1.0, path);
    // up_at_horizon is written as numbers, must hold exactly 0 or 1 in each entry, and is stored
    // as bytes.
    for (double up : Numbers(repair, "up_at_horizon", count, 1.0, path)) {
        if (up != 0.0 && up != 1.0) Fail(path, "has a value in \"up_at_horizon\" that is neither 0 nor 1");
        samples.up_at_horizon.push_back(static_cast<uint8_t>(up));
    }
    samples.events = Whole(Field(repair, "events", path), "events", path, 0);
    samples.searches = Whole(Field(repair, "searches", path), "searches", path, 0);
    samples.range = {run.first, static_cast<int64_t>(count)};
    samples.asked = samples.range.count;
    return samples;
}

void AddRepair(std::string& text, const RepairSamples& repair)
{
    text += ",\n\"repair\": {\"horizon\": " + JsonNumber(repair.options.horizon) +
            ", \"events\": " + std::to_string(repair.events) + ", \"searches\": " + std::to_string(repair.searches);
    AddNumbers(text, "first_failure", repair.first_failure);
    AddNumbers(text, "up_share", repair.up_share);
    AddNumbers(text, "up_at_horizon", std::vector<double>(repair.up_at_horizon.begin(), repair.up_at_horizon.end()));
    text += "}";
}

// "start" and "end", or the terminals of a run of more.
std::string Nodes(const PartialRun& run)
{
    // json(...).dump() writes each id as a JSON string, with its quotes and escapes.
    if (run.terminals.empty()) return "\"start\": " + json(run.start).dump() + ", \"end\": " + json(run.end).dump();
    return "\"terminals\": " + json(run.terminals).dump();
}

void ParseNodes(const json& root, PartialRun& run, const std::string& path)
{
    // Without "terminals", start and end are required strings; with terminals, any start or end in
    // the file is not read.
    if (!root.contains("terminals")) {
        const json& start = Field(root, "start", path);
        const json& end = Field(root, "end", path);
        if (!start.is_string() || !end.is_string()) Fail(path, "has a \"start\" or \"end\" that is not a node id");
        run.start = start.get<std::string>();
        run.end = end.get<std::string>();
        return;
    }
    const json& terminals = root["terminals"];
    if (!terminals.is_array() || terminals.size() < 3)
        Fail(path, "has a field \"terminals\" that is not a list of three or more node ids");
    for (const json& id : terminals) {
        if (!id.is_string()) Fail(path, "has a terminal that is not a node id");
        run.terminals.push_back(id.get<std::string>());
    }
    // The terminals are sorted on a copy, so they keep the file's order; adjacent_find then finds
    // any id given twice.
    std::vector<std::string> sorted = run.terminals;
    std::sort(sorted.begin(), sorted.end());
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    if (twice != sorted.end()) Fail(path, "lists the terminal '" + *twice + "' twice");
    // The first two terminals become start and end, since a file with terminals holds no start or
    // end of its own.
    run.start = run.terminals[0];
    run.end = run.terminals[1];
}

// FNV-1a of 64 bits, fed value by value in the checksum's layout.
class Checksum {
public:
    // One FNV-1a step: xor the byte in, then multiply by the 64-bit prime, wrapping modulo 2^64.
    void Byte(uint8_t byte)
    {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ull;
    }
    void Integer(int64_t value)
    {
        // The value is fed low byte first whatever the host's byte order, so the same value gives
        // the same checksum on any machine.
        const uint64_t bits = static_cast<uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8) Byte(static_cast<uint8_t>(bits >> shift));
    }
    void Number(double value)
    {
        uint64_t bits = 0;
        // The double's bits are summed, so a value read back from text matches only if it parses
        // to the same bits; 0.0 and -0.0 differ.
        std::memcpy(&bits, &value, sizeof bits);
        Integer(static_cast<int64_t>(bits));
    }
    void Text(const std::string& text)
    {
        // The length goes first, so the texts "ab","c" and "a","bc" feed different bytes.
        Integer(static_cast<int64_t>(text.size()));
        for (char c : text) Byte(static_cast<uint8_t>(c));
    }
    template <typename T, typename Add>
    void List(const std::vector<T>& values, Add add)
    {
        // add is a pointer to a member, such as &Checksum::Number; it is called on this for each
        // value, after the count.
        Integer(static_cast<int64_t>(values.size()));
        for (const T& v : values) (this->*add)(v);
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// range, asked and has_orders are not summed; on reading, has_orders follows from mean_time, and
// the range from first and the times.
void AddRareSamples(Checksum& sum, const RareEventSamples& rare)
{
    sum.List(rare.times, &Checksum::Number);
    sum.List(rare.permutation, &Checksum::Number);
    sum.List(rare.mean_time, &Checksum::Number);
    sum.List(rare.turnip, &Checksum::Number);
    sum.Integer(rare.trial_work);
    sum.Integer(rare.permutation_work);
    sum.Integer(rare.turnip_work);
}

void AddRepairSamples(Checksum& sum, const RepairSamples& repair)
{
    const bool none = repair.range.count == 0;
    // Without repair samples the horizon counts as 0. PartialRunText then writes no "repair"
    // field, so the reader holds the default horizon, and writer and reader must hash the same
    // value.
    sum.Number(none ? 0.0 : repair.options.horizon);
    sum.List(repair.first_failure, &Checksum::Number);
    sum.List(repair.up_share, &Checksum::Number);
    sum.Integer(static_cast<int64_t>(repair.up_at_horizon.size()));
    // Each flag is fed as a whole 8-byte integer, not as one byte.
    for (uint8_t up : repair.up_at_horizon) sum.Integer(up);
    sum.Integer(repair.events);
    sum.Integer(repair.searches);
}

// The field "checksum" of a file of version 2, checked against its values.
void CheckChecksum(const json& root, const PartialRun& run, const std::string& path)
{
    // The checksum is computed from the values already parsed, so this check runs after all of
    // them. A checksum written in capitals fails the digit check.
    const json& field = Field(root, "checksum", path);
    const std::string written = field.is_string() ? field.get<std::string>() : std::string();
    if (written.size() != 16 || written.find_first_not_of("0123456789abcdef") != std::string::npos)
        Fail(path, "has a field \"checksum\" that is not 16 hexadecimal digits");
    const std::string computed = Hex(PartialRunChecksum(run));
    if (written != computed)
        Fail(path, "does not match its checksum: its values give " + computed + ", not " + written +
                       "; it was changed after it was written, so run its part again");
}

}  // namespace

uint64_t PartialRunChecksum(const PartialRun& run)
{
    Checksum sum;
    // The order of values here is the checksum's layout; changing it changes every checksum, and
    // files already written would fail their check.
    sum.Integer(static_cast<int64_t>(run.network));
    sum.Text(run.start);
    sum.Text(run.end);
    sum.List(run.terminals, &Checksum::Text);
    sum.Integer(run.seed);
    sum.Integer(run.trials);
    sum.Integer(run.part);
    sum.Integer(run.parts);
    sum.Integer(run.first);
    // complete is fed as one byte, 1 or 0.
    sum.Byte(run.complete ? 1 : 0);
    sum.List(run.times, &Checksum::Number);
    AddRareSamples(sum, run.rare);
    AddRepairSamples(sum, run.repair);
    return sum.Value();
}

std::string PartialRunText(const PartialRun& run)
{
    std::string text = std::string("{\"format\": \"") + kFormat + "\", \"version\": " + std::to_string(kVersion) +
                       ", \"network\": \"" +
                       Hex(run.network) + "\", " + Nodes(run) + ", \"seed\": " + std::to_string(run.seed) +
                       ", \"trials\": " + std::to_string(run.trials) + ", \"part\": [" + std::to_string(run.part) +
                       ", " + std::to_string(run.parts) + "], \"first\": " + std::to_string(run.first) +
                       ", \"complete\": " + (run.complete ? "true" : "false");
    AddNumbers(text, "times", run.times);
    // A run with no rare sample times writes no "rare" field, and one whose repair range holds no
    // trials writes no "repair" field; the reader then leaves both at their defaults.
    if (!run.rare.times.empty()) AddRare(text, run.rare);
    if (run.repair.range.count > 0) AddRepair(text, run.repair);
    // The checksum comes last and is taken over the same run the text was built from.
    return text + ",\n\"checksum\": \"" + Hex(PartialRunChecksum(run)) + "\"}\n";
}

PartialRun ParsePartialRun(const std::string& text, const std::string& path)
{
    json root;
    try {
        // A syntax error in the JSON becomes a PartialRunError naming the file.
        root = ParseJsonDocument(text);
    } catch (const JsonDocumentError& e) {
        Fail(path, e.what());
    }
    // root.value gives null for a missing field, which matches neither value, so a missing format
    // or version fails with the same message as a wrong one.
    if (!root.is_object() || root.value("format", json()) != kFormat)
        Fail(path, std::string("is not a partial result: it has no \"format\": \"") + kFormat + "\"");
    const json version = root.value("version", json());
    if (version != kVersion && version != kUncheckedVersion)
        Fail(path, "has a version this velmira-cli does not read; it reads versions 1 and 2");
    PartialRun run;
    // Only version 2 carries a checksum; a version 1 file is read with checked false and no check.
    run.checked = version == kVersion;
    const json& network = Field(root, "network", path);
    if (!network.is_string() || network.get<std::string>().size() != 16 ||
        network.get<std::string>().find_first_not_of("0123456789abcdef") != std::string::npos)
        Fail(path, "has a field \"network\" that is not 16 hexadecimal digits");
    // Exactly 16 hexadecimal digits fit in 64 bits, so stoull cannot overflow here.
    run.network = std::stoull(network.get<std::string>(), nullptr, 16);
    ParseNodes(root, run, path);
    const int64_t seed = Whole(Field(root, "seed", path), "seed", path, 0);
    // The seed must fit in 32 bits: 4294967296 fails.
    if (seed > std::numeric_limits<uint32_t>::max()) Fail(path, "has a \"seed\" above 4294967295");
    run.seed = static_cast<uint32_t>(seed);
    run.trials = Whole(Field(root, "trials", path), "trials", path, 1);
    const json& part = Field(root, "part", path);
    if (!part.is_array() || part.size() != 2) Fail(path, "has a field \"part\" that is not [K, N]");
    run.part = Whole(part[0], "part", path, 1);
    run.parts = Whole(part[1], "part", path, 1);
    run.first = Whole(Field(root, "first", path), "first", path, 0);
    const json& complete = Field(root, "complete", path);
    if (!complete.is_boolean()) Fail(path, "has a field \"complete\" that is not true or false");
    run.complete = complete.get<bool>();
    const json& times = Field(root, "times", path);
    if (!times.is_array()) Fail(path, "has a field \"times\" that is not an array of times");
    run.times.reserve(times.size());
    for (const json& t : times) {
        if (!t.is_number() || !(t.get<double>() >= 0.0) || !std::isfinite(t.get<double>()))
            Fail(path, "has a time that is not a finite number of 0 or more");
        run.times.push_back(t.get<double>());
    }
    // For example, trials 1000, first 900 and 150 times make 1050 > 1000 and fail; part 3 of 2
    // fails too.
    if (run.part > run.parts || run.first + static_cast<int64_t>(run.times.size()) > run.trials)
        Fail(path, "does not fit its own run: part " + std::to_string(run.part) + "/" + std::to_string(run.parts) +
                       " of " + std::to_string(run.trials) + " trials from trial " + std::to_string(run.first) +
                       " with " + std::to_string(run.times.size()) + " times");
    // Parsed after the times, whose count sizes the arrays of both.
    if (root.contains("rare")) run.rare = ParseRare(root["rare"], run, path);
    if (root.contains("repair")) run.repair = ParseRepair(root["repair"], run, path);
    // Checked last, so the checksum is compared with every value the run now holds.
    if (run.checked) CheckChecksum(root, run, path);
    return run;
}

void WritePartialRun(const std::string& path, const PartialRun& run)
{
    // ReplaceFileOrThrow takes a maker for the error of a failed write; that error names the path.
    ReplaceFileOrThrow(path, PartialRunText(run),
                       [&path](const std::string& reason) { return Failure(path, "cannot be written: " + reason); });
}

PartialRun ReadPartialRun(const std::string& path)
{
    try {
        // At most 16 GiB is read. A read error becomes a PartialRunError, and errors from parsing
        // pass through unchanged.
        return ParsePartialRun(ReadFileBytes(path, kMaxPartialRunBytes, "partial result"), path);
    } catch (const FileReadError& e) {
        throw PartialRunError(e.what());
    }
}

namespace {

// A part without rare sample times adds nothing. The times themselves are not appended, since
// MergePartialRuns has checked that every part has the same ones. A part without orders leaves the
// whole without them; the arrays and work counts are added in part order.
void AppendRare(RareEventSamples& whole, const RareEventSamples& part)
{
    if (part.times.empty()) return;
    whole.has_orders = whole.has_orders && part.has_orders;
    whole.permutation.insert(whole.permutation.end(), part.permutation.begin(), part.permutation.end());
    whole.mean_time.insert(whole.mean_time.end(), part.mean_time.begin(), part.mean_time.end());
    whole.turnip.insert(whole.turnip.end(), part.turnip.begin(), part.turnip.end());
    whole.trial_work += part.trial_work;
    whole.permutation_work += part.permutation_work;
    whole.turnip_work += part.turnip_work;
}

}  // namespace

PartialRun MergePartialRuns(const std::vector<PartialRun>& parts, const std::vector<std::string>& paths)
{
    if (parts.empty()) throw PartialRunError("no partial results are given to merge");
    const PartialRun& model = parts.front();
    // seen maps part number K to the index of the file that holds it, or -1 for none. Its size is
    // capped at 2^24, so a run of more parts fails below instead of allocating.
    std::vector<int> seen(static_cast<size_t>(std::min<int64_t>(model.parts, int64_t{1} << 24)), -1);
    for (size_t i = 0; i < parts.size(); ++i) {
        const PartialRun& p = parts[i];
        // paths.at throws out_of_range when fewer paths than parts are given.
        const std::string& path = paths.at(i);
        if (p.network != model.network || p.start != model.start || p.end != model.end ||
            p.terminals != model.terminals)
            Fail(path, "comes from another network or other nodes than '" + paths.front() + "'");
        if (p.seed != model.seed || p.trials != model.trials || p.parts != model.parts)
            Fail(path, "comes from another run than '" + paths.front() + "' (seed, trials or number of parts differ)");
        if (p.rare.times != model.rare.times)
            Fail(path, "holds rare-event samples at other times than '" + paths.front() +
                           "'; run every part with the same --times");
        // Every part must have repair samples or none, and the horizons must be equal, compared
        // exactly.
        const bool repair = p.repair.range.count > 0, model_repair = model.repair.range.count > 0;
        if (repair != model_repair || (repair && p.repair.options.horizon != model.repair.options.horizon))
            Fail(path, "holds trials with repair to another horizon than '" + paths.front() +
                           "' (or none where it has some); run every part with the same --availability and --times");
        if (!p.complete)
            Fail(path, "holds a part that was stopped before its end; run part " + std::to_string(p.part) + "/" +
                           std::to_string(p.parts) + " again");
        // Every part has the same parts as the first, so this fails only when that count passes
        // the cap of 16777216. For runs read by ParsePartialRun, 1 <= part <= parts, so the slot
        // below is in range.
        if (p.parts > static_cast<int64_t>(seen.size())) Fail(path, "is split into more parts than a merge takes");
        int& slot = seen[static_cast<size_t>(p.part - 1)];
        // A second file for the same part fails, naming the earlier file from paths[slot].
        if (slot >= 0) Fail(path, "holds part " + std::to_string(p.part) + ", as '" + paths[size_t(slot)] + "' does");
        slot = static_cast<int>(i);
    }
    // The merged run copies the first part's network, nodes, seed and trials. It is then reset to
    // part 1 of 1 from trial 0 with empty samples, keeping only the rare sample times.
    PartialRun whole = model;
    whole.part = 1;
    whole.parts = 1;
    whole.first = 0;
    whole.times.clear();
    whole.times.reserve(static_cast<size_t>(model.trials));
    whole.rare = RareEventSamples{};
    whole.rare.times = model.rare.times;
    whole.repair = RepairSamples{};
    // Parts are joined by number, not in the order given, and each must start at the trial where
    // the earlier ones end: parts of 400, 300 and 300 trials must have first 0, 400 and 700.
    for (size_t k = 0; k < seen.size(); ++k) {
        if (seen[k] < 0)
            throw PartialRunError("part " + std::to_string(k + 1) + "/" + std::to_string(model.parts) +
                                  " of the run is missing; give every part's file to --merge");
        const PartialRun& p = parts[static_cast<size_t>(seen[k])];
        if (p.first != static_cast<int64_t>(whole.times.size()))
            Fail(paths[size_t(seen[k])], "does not start where the part before it ends");
        whole.times.insert(whole.times.end(), p.times.begin(), p.times.end());
        AppendRare(whole.rare, p.rare);
        if (p.repair.range.count == 0) continue;
        // The first part with repair samples is copied whole; the rest go to AppendRepairSamples.
        if (whole.repair.range.count == 0)
            whole.repair = p.repair;
        else
            AppendRepairSamples(whole.repair, p.repair);
    }
    // The rare range spans all trials, even when no part had rare samples.
    whole.rare.range = {0, static_cast<int64_t>(whole.times.size())};
    whole.rare.asked = whole.rare.range.count;
    whole.repair.asked = whole.repair.range.count;
    // This catches parts that fit each other but stop short: parts of 400 and 300 trials in a run
    // of 1000 fail here.
    if (static_cast<int64_t>(whole.times.size()) != model.trials)
        throw PartialRunError("the parts hold " + std::to_string(whole.times.size()) + " trials of a run of " +
                              std::to_string(model.trials));
    return whole;
}

}  // namespace velmira
