/*
 * Checks, before a run starts, that the files it writes collide neither with each other nor with
 * the files it reads. Each output is reduced to a key: device and inode if it exists, its weakly
 * canonical path if not, or the fixed standard-output key. Streams, other descriptors and targets
 * OutputTargetOf reports an error for get no key and are never compared. Inputs are keyed only
 * when they are regular files. Keyed outputs are compared first against inputs, then against one
 * another, and last a standard-output key is checked against the report options.
 */
#include "cli/output_paths.h"

#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "files/output_target.h"

namespace velmira {

namespace {

// What two names must share to be one file: "inode DEV:INO" where it is
// there, "path CANONICAL" where it is not yet, "standard output"; none for a
// stream, which takes any number of writers in turn.
using FileKey = std::optional<std::string>;

FileKey KeyOfExisting(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // stat follows symbolic links, and device plus inode identify one file however it is named, so
    // a path and a link to it get the same key.
    return "inode " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

FileKey KeyOfOutput(const std::string& path)
{
    const OutputTarget target = OutputTargetOf(path);
    if (target.error != 0) return std::nullopt;  // the writer says what is wrong with it
    // Descriptor targets other than standard output get no key, so any number of outputs may share
    // them.
    if (target.kind == OutputKind::Descriptor)
        return target.descriptor == STDOUT_FILENO ? FileKey("standard output") : std::nullopt;
    if (target.kind == OutputKind::Stream) return std::nullopt;
    if (const FileKey existing = KeyOfExisting(target.path)) return existing;
    std::error_code ignored;
    // A file not yet there has no inode, so its resolved path serves as the key. weakly_canonical
    // resolves the existing part and normalises the rest, so "./a.csv" and "d/../a.csv" meet on
    // one key.
    return "path " + std::filesystem::weakly_canonical(target.path, ignored).string();
}

// A regular file the run reads; the reader refuses anything else itself.
FileKey KeyOfInput(const std::string& path)
{
    struct stat status {};
    // Missing inputs and those that are not regular files (pipes, devices) get no key, so no
    // output is refused for landing on one.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return KeyOfExisting(path);
}

// "the file 'a'", or "'a' and 'b', which lead to one file".
std::string BothNames(const NamedFile& a, const NamedFile& b)
{
    // The same spelling is named once; different spellings are both named, with the note that they
    // reach one file.
    if (a.path == b.path) return "the file '" + a.path + "'";
    return "'" + a.path + "' and '" + b.path + "', which lead to one file";
}

struct KeyedOutput {
    const NamedFile* file;
    std::string key;
};

void RefuseOntoInputs(const std::vector<KeyedOutput>& outputs, const std::vector<NamedFile>& inputs)
{
    for (const NamedFile& input : inputs) {
        const FileKey key = KeyOfInput(input.path);
        if (!key) continue;
        for (const KeyedOutput& output : outputs)
            if (output.key == *key)
                throw CLI::ValidationError(output.file->option + " and " + input.option + " name " +
                                           BothNames(*output.file, input) + ": the run would overwrite what it reads; "
                                           "give " + output.file->option + " another file");
    }
}

void RefuseSharedOutputs(const std::vector<KeyedOutput>& outputs)
{
    // Each pair is compared once, with j before i, so the earlier-listed output is named first in
    // the message.
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            if (outputs[i].key != outputs[j].key) continue;
            const NamedFile& first = *outputs[j].file;
            const NamedFile& second = *outputs[i].file;
            // Standard output gets its own wording, because its two names can differ in spelling
            // while both reaching the same stream.
            if (outputs[i].key == "standard output")
                throw CLI::ValidationError(first.option + " and " + second.option +
                                           " both write to standard output ('" + first.path + "' and '" +
                                           second.path + "'), which takes one of them: give the other a file");
            throw CLI::ValidationError(first.option + " and " + second.option + " name " + BothNames(first, second) +
                                       ": give each output a file of its own");
        }
}

}  // namespace

bool CheckRunFiles(const RunFiles& files)
{
    std::vector<KeyedOutput> outputs;
    for (const NamedFile& output : files.outputs) {
        // An empty path is an output not asked for and is skipped.
        if (output.path.empty()) continue;
        if (const FileKey key = KeyOfOutput(output.path)) outputs.push_back({&output, *key});
    }
    // Inputs are checked first, so an output that both overwrites an input and clashes with
    // another output is reported as the overwrite.
    RefuseOntoInputs(outputs, files.inputs);
    RefuseSharedOutputs(outputs);
    // At most one output can carry the standard-output key here, since RefuseSharedOutputs has
    // already refused two. Finding it means the report gives up standard output, and any report
    // option given alongside is an error.
    for (const KeyedOutput& output : outputs) {
        if (output.key != "standard output") continue;
        if (!files.report_options.empty())
            throw CLI::ValidationError(files.report_options.front() + " asks for the report, which is left out where " +
                                       output.file->option + " writes to standard output ('" + output.file->path +
                                       "'): leave out " + files.report_options.front() + ", or give " +
                                       output.file->option + " a file");
        return false;
    }
    return true;
}

}  // namespace velmira
