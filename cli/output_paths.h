// The files one run of velmira-cli reads and writes, checked against each
// other before anything runs: no output overwrites a file the run reads or
// another output's file, and standard output takes one output at most, in
// place of the report.
#pragma once

#include <string>
#include <vector>

namespace velmira {

// A file named by an option: "--csv", "out.csv".
struct NamedFile {
    std::string option;
    std::string path;
};

struct RunFiles {
    std::vector<NamedFile> inputs;   // the files the run reads
    std::vector<NamedFile> outputs;  // the files it writes; "" for an output not asked for
    // The options given that shape the report alone (--json, --paths):
    // they would do nothing where an output takes standard output.
    std::vector<std::string> report_options;
};

// Throws CLI::ValidationError naming both options and the file where an output
// leads to an input or to another output: after the links, the same device
// and inode where the file is there, else the same canonical path. Devices,
// named pipes and sockets are written in place and may take any number of
// outputs (two on /dev/null); two on standard output ("-", /dev/stdout, ...)
// are refused, and so is a report option beside one. Returns whether the
// report keeps standard output: false where an output takes it.
bool CheckRunFiles(const RunFiles& files);

}  // namespace velmira
