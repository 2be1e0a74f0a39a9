// Network files as users' own tools write them: one backbone written by
// networkx, igraph and Python's csv module in every format they have
// (tests/tools/write_tool_files.py, run here), read back with the counts the
// writing tool reads, the same labels and positions, the same exact MTTF, and
// repair rates from the MTTRs the tools wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "files/general_network_file.h"
#include "graph/frontier_diagram.h"
#include "tests/files/scratch_folder.h"

namespace velmira {
namespace {

using nlohmann::json;

// SetUp has the Python script write the tool files, manifest.json and mttr.json into the scratch
// folder. Each manifest entry gives a file, its tool and format, its node and link counts, start
// and end, and optionally a link rate attribute and the kinds that carry an MTTR.
class ToolFiles : public ScratchFolder {
protected:
    void SetUp() override
    {
        // This must come first: folder_ is empty until the base SetUp creates the folder the
        // script writes into.
        ScratchFolder::SetUp();
        // Made from the two build-time macros, with the scratch folder as the script's only
        // argument.
        const std::string command = std::string(VELMIRA_PYTHON3) + " " + VELMIRA_TOOL_FILES_SCRIPT + " " + folder_;
        ASSERT_EQ(std::system(command.c_str()), 0)
            << command << " failed: the tests need Debian's python3-networkx and python3-igraph";
        std::ifstream in(Path("manifest.json"));
        manifest_ = json::parse(in);
        // At least nine written files are expected. Later tests read manifest_[0] and count files
        // checked against that.
        ASSERT_GE(manifest_.size(), 9u);
    }

    GeneralReadOptions OptionsFor(const json& file) const
    {
        GeneralReadOptions options;
        // Every file is read with node rate 1e-5. The link rate attribute is set, and marked as
        // given, only when the manifest names one.
        options.node_rate = 1e-5;
        if (file.contains("link_rate_attribute")) {
            options.link_rate_attribute = file["link_rate_attribute"];
            options.link_rate_attribute_given = true;
        }
        return options;
    }

    GeneralNetwork Read(const json& file) const
    {
        // The format comes from the manifest instead of being guessed from the extension. The
        // first test checks separately that the guess agrees.
        return ReadGeneralNetworkFileAs(Path(file["file"]), *FormatNamed(file["format"]), OptionsFor(file));
    }

    json manifest_;
};

TEST_F(ToolFiles, EachReadsWithTheToolsCountsAndGivesTheSameExactMttf)
{
    double first_mttf = 0.0;
    for (const json& file : manifest_) {
        const std::string name = file["file"];
        SCOPED_TRACE(name + " by " + std::string(file["tool"]));
        EXPECT_EQ(FormatOfPath(Path(name)), *FormatNamed(file["format"]));
        const GeneralNetwork network = Read(file);
        EXPECT_EQ(network.nodes.size(), size_t(file["nodes"]));
        EXPECT_EQ(network.links.size(), size_t(file["links"]));
        if (name == "nx.net")  // networkx places every vertex at 0 0
            EXPECT_THAT(network.notes, testing::ElementsAre(testing::HasSubstr("all 8 nodes stand at one point (0, 0)")));
        else
            EXPECT_THAT(network.notes, testing::IsEmpty());
        const int32_t start = RequireNode(network, file["start"], "start");
        const int32_t end = RequireNode(network, file["end"], "end");
        const double mttf = FrontierDiagram(network, start, end).Mttf();
        // The first file's MTTF becomes the reference, and every later file must match it to a
        // relative 1e-12.
        if (first_mttf == 0.0) first_mttf = mttf;
        EXPECT_NEAR(mttf, first_mttf, 1e-12 * first_mttf);
    }
    // These bounds keep all files from agreeing on an absurd value such as zero or infinity.
    EXPECT_GT(first_mttf, 100.0);
    EXPECT_LT(first_mttf, 10000.0);
}

TEST_F(ToolFiles, KeepLabelsAndPositionsThroughJsonVersionTwo)
{
    for (const json& file : manifest_) {
        const std::string name = file["file"];
        SCOPED_TRACE(name);
        const GeneralNetwork network = Read(file);
        const std::string saved = Path(name + ".json");
        // Writes each network as JSON next to its source and reads it back with default options.
        // The fingerprint, coordinates, labels and positions must all survive exactly.
        WriteGeneralNetworkFile(saved, network);
        const GeneralNetwork back = ReadGeneralNetworkFile(saved, GeneralReadOptions{});
        EXPECT_EQ(Fingerprint(back), Fingerprint(network));
        ASSERT_EQ(back.nodes.size(), network.nodes.size());
        EXPECT_EQ(back.coordinates, network.coordinates);
        for (size_t v = 0; v < network.nodes.size(); ++v) {
            EXPECT_EQ(back.nodes[v].label, network.nodes[v].label);
            EXPECT_EQ(back.nodes[v].x, network.nodes[v].x);
            EXPECT_EQ(back.nodes[v].y, network.nodes[v].y);
        }
    }
    // networkx's GraphML keeps the coordinates and the "id" attribute, which names nothing.
    const GeneralNetwork graphml = Read(manifest_[0]);
    // The checks below depend on the manifest listing networkx's GraphML first.
    ASSERT_EQ(std::string(manifest_[0]["file"]), "nx.graphml");
    EXPECT_EQ(graphml.coordinates, Coordinates::Geographic);
    const GeneralNode& amsterdam = graphml.nodes[size_t(RequireNode(graphml, "Amsterdam", "start"))];
    EXPECT_EQ(amsterdam.x, 4.89);
    EXPECT_EQ(amsterdam.y, 52.37);
    // A node without coordinates in the file keeps an empty x, not 0.
    EXPECT_FALSE(graphml.nodes[size_t(RequireNode(graphml, "Junction 7", "end"))].x.has_value());
}

TEST_F(ToolFiles, GiveRepairRatesFromTheMttrsTheToolsWrote)
{
    std::ifstream in(Path("mttr.json"));
    const json mttrs = json::parse(in);
    // Finds a link's MTTR by matching its failure rate exactly, so the rates in mttr.json must
    // tell the links apart. A miss records a failure and returns 0.
    const auto link_mttr = [&mttrs](double rate) {
        for (const json& pair : mttrs["links"])
            if (double(pair[0]) == rate) return double(pair[1]);
        ADD_FAILURE() << "no link has the rate " << rate;
        return 0.0;
    };
    int checked = 0;
    for (const json& file : manifest_) {
        const std::string name = file["file"];
        SCOPED_TRACE(name + " by " + std::string(file["tool"]));
        const json& kinds = file["mttr"];
        // The manifest's "mttr" lists which kinds, nodes or links, carry an mttr attribute in that
        // file.
        const bool nodes = std::find(kinds.begin(), kinds.end(), "nodes") != kinds.end();
        const bool links = std::find(kinds.begin(), kinds.end(), "links") != kinds.end();
        if (!nodes && !links) continue;
        ++checked;
        GeneralReadOptions options = OptionsFor(file);
        if (nodes) options.node_mttr_attribute = "mttr";
        if (links) options.link_mttr_attribute = "mttr";
        const GeneralNetwork network = ReadGeneralNetworkFileAs(Path(name), *FormatNamed(file["format"]), options);
        for (const GeneralNode& node : network.nodes) {
            // A node without a label is looked up by its id. at() throws if mttr.json lacks that
            // key.
            const std::string label = node.label.empty() ? node.id : node.label;
            // When the file has no node MTTRs, the read must leave the repair rate at 0.
            const double want = nodes ? 1.0 / double(mttrs["nodes"].at(label)) : 0.0;
            EXPECT_EQ(node.repair_rate, want) << label;
        }
        for (const GeneralLink& link : network.links) EXPECT_EQ(link.repair_rate, 1.0 / link_mttr(link.rate));
    }
    // At least seven files must carry some MTTR, so this loop cannot pass by skipping them all.
    EXPECT_GE(checked, 7);
}

}  // namespace
}  // namespace velmira
