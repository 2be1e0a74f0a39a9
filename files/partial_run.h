// The result of one part of a split run, as a JSON file, and the merge of
// such parts back into the trial times of the whole run:
//   {"format": "velmira-partial-run", "version": 2, "network": "<fingerprint>",
//    "start": id, "end": id, "seed": s, "trials": whole run, "part": [K, N],
//    "first": first trial, "complete": true, "times": [...],
//    "rare": {"times": [...], "permutation": [...], "mean_time": [...],
//             "turnip": [...], "work": [trial, permutation, turnip]},
//    "repair": {"horizon": t, "first_failure": [...], "up_share": [...],
//               "up_at_horizon": [0 or 1, ...], "events": n, "searches": n},
//    "checksum": "<16 hexadecimal digits>"}
// where a run of more than two terminals lists them all, as
// "terminals": [id, ...], in place of "start" and "end"; "rare", the
// rare-event estimators' samples, is there when the part
// ran them (at the mission times given; "mean_time" empty where the
// estimators ran on merged parallel links), and "repair", the trials with
// repair's, when it ran those (to the horizon t). Numbers carry 17 significant
// digits, so a merge gives the whole run's samples bit for bit, and with them
// the whole run's results. The checksum (PartialRunChecksum) covers every
// value the file holds, so a part whose times or samples were changed after it
// was written is refused; a file of version 1, from before the checksum, is
// read unchecked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/rare_event_run.h"
#include "graph/repair_trials.h"

namespace velmira {

class PartialRunError : public CategoryError<ErrorCategory::Input> {
public:
    using CategoryError::CategoryError;
};

struct PartialRun {
    uint64_t network = 0;  // Fingerprint() of the network
    std::string start;
    std::string end;
    std::vector<std::string> terminals;  // more than two, start and end the first two; or none
    uint32_t seed = 0;
    int64_t trials = 0;  // of the whole run
    int64_t part = 1;    // 1-based
    int64_t parts = 1;
    int64_t first = 0;   // the number of the part's first trial
    bool complete = true;  // false when the part was stopped before its end
    std::vector<double> times;
    RareEventSamples rare;  // rare.times empty: none
    RepairSamples repair;   // repair.range.count 0: none
    bool checked = true;    // false: read from a file of version 1, which has no checksum
};

// FNV-1a of 64 bits over the part's values in the order of the struct, each
// integer (the network's fingerprint, seed, trials, part, parts, first, the
// works, events, searches, each up_at_horizon) as 8 bytes and each time or
// sample as its IEEE 754 double's 8 bytes, little-endian; complete as 1 byte
// (0 or 1); a text (a node id) and a list as their length (8 bytes) then their
// items. The rare-event samples in the order times, permutation, mean_time,
// turnip, then the three works; the repair samples horizon (0 for none),
// first_failure, up_share, up_at_horizon, events, searches.
uint64_t PartialRunChecksum(const PartialRun& run);

std::string PartialRunText(const PartialRun& run);
// path only names the file in messages. Throws PartialRunError for a file
// that is not a partial result, or whose values do not give its checksum.
PartialRun ParsePartialRun(const std::string& text, const std::string& path);

void WritePartialRun(const std::string& path, const PartialRun& run);  // through ReplaceFile
PartialRun ReadPartialRun(const std::string& path);

// The parts of one run, each once, in any order: their times in trial order.
// Throws PartialRunError naming the file that does not fit: another network,
// seed, start, end, terminals or split, a part twice or missing, a part stopped early,
// rare-event samples at other times or trials with repair to another horizon
// (or in some parts only).
PartialRun MergePartialRuns(const std::vector<PartialRun>& parts, const std::vector<std::string>& paths);

}  // namespace velmira
