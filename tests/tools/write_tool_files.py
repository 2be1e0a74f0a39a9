#!/usr/bin/env python3
"""Writes one backbone network in every format networkx and igraph write, as
users' own tools do, into the folder given, with a manifest (manifest.json)
saying for each file the tool that wrote it, the nodes and links that tool
counts in it, which elements it gives a mean time to repair and how Velmira is
to read it; and the MTTRs themselves (mttr.json)."""
import csv
import json
import os
import sys

import igraph
import networkx as nx

# Cities with coordinates, links with failure rates per hour; two links join
# Amsterdam and Brussels (a parallel pair) and a junction has no coordinates.
NODES = [
    ("Amsterdam", 52.37, 4.89), ("Brussels", 50.85, 4.35), ("Paris", 48.86, 2.35),
    ("Frankfurt", 50.11, 8.68), ("Zurich", 47.38, 8.54), ("Vienna", 48.21, 16.37),
    ("Prague", 50.08, 14.44), ("Junction 7", None, None),
]
LINKS = [
    ("Amsterdam", "Brussels", 2.0e-4), ("Amsterdam", "Brussels", 3.5e-4), ("Brussels", "Paris", 1.5e-4),
    ("Amsterdam", "Frankfurt", 2.5e-4), ("Paris", "Zurich", 4.0e-4), ("Frankfurt", "Zurich", 1.0e-4),
    ("Frankfurt", "Prague", 3.0e-4), ("Zurich", "Vienna", 2.2e-4), ("Prague", "Vienna", 1.2e-4),
    ("Frankfurt", "Junction 7", 5.0e-5), ("Junction 7", "Vienna", 6.0e-5),
]
# Mean times to repair in hours, each exact in a few digits so that every
# writer writes it in full: the nodes' in the order of NODES, the links' by
# their rates (each link's rate is its own).
NODE_MTTRS = [4.0, 6.5, 8.0, 12.25, 3.0, 5.5, 10.0, 2.0]
LINK_MTTRS = {rate: 24.0 + 4 * i for i, (_, _, rate) in enumerate(LINKS)}


def networkx_graph():
    g = nx.MultiGraph()
    for number, (name, lat, lon) in enumerate(NODES):
        data = {"id": "site-%d" % number, "label": name,  # an "id" attribute, as many tools keep one
                "mttr": NODE_MTTRS[number]}
        if lat is not None:
            data.update(Latitude=lat, Longitude=lon)
        g.add_node(name, **data)
    for a, b, rate in LINKS:
        g.add_edge(a, b, rate=rate, mttr=LINK_MTTRS[rate])
    return g


def igraph_graph():
    g = igraph.Graph()
    g.add_vertices(len(NODES))
    g.vs["name"] = [name for name, _, _ in NODES]
    g.vs["id"] = [name for name, _, _ in NODES]  # the labels igraph's Pajek writer gives
    index = {name: i for i, (name, _, _) in enumerate(NODES)}
    g.add_edges([(index[a], index[b]) for a, b, _ in LINKS])
    g.es["rate"] = [rate for _, _, rate in LINKS]
    g.es["weight"] = [rate for _, _, rate in LINKS]
    g.vs["mttr"] = NODE_MTTRS
    g.es["mttr"] = [LINK_MTTRS[rate] for _, _, rate in LINKS]
    return g


def main(folder):
    nx_tool = "networkx " + nx.__version__
    ig_tool = "python-igraph " + igraph.__version__
    files = []

    def add(name, fmt, tool, nodes, links, mttr=(), **read):
        # mttr: which kinds of element ("nodes", "links") the file gives an MTTR.
        files.append(dict(file=name, format=fmt, tool=tool, nodes=nodes, links=links,
                          start="Amsterdam", end="Vienna", mttr=list(mttr), **read))

    g = networkx_graph()
    nx.write_graphml(g, os.path.join(folder, "nx.graphml"))
    back = nx.read_graphml(os.path.join(folder, "nx.graphml"))
    add("nx.graphml", "graphml", nx_tool, back.number_of_nodes(), back.number_of_edges(), ("nodes", "links"))

    plain = nx.MultiGraph()
    plain.add_nodes_from((name, {k: v for k, v in d.items() if k not in ("id", "label")})
                         for name, d in g.nodes(data=True))
    plain.add_edges_from(g.edges(data=True))
    nx.write_gml(plain, os.path.join(folder, "nx.gml"))
    back = nx.read_gml(os.path.join(folder, "nx.gml"))
    add("nx.gml", "gml", nx_tool, back.number_of_nodes(), back.number_of_edges(), ("nodes", "links"))

    # The formats of lines take no spaces in their ids.
    spaced = nx.relabel_nodes(g, {name: name.replace(" ", "_") for name in g}, copy=True)
    nx.write_edgelist(spaced, os.path.join(folder, "nx.edges"))  # "a b {'rate': ...}"
    back = nx.read_edgelist(os.path.join(folder, "nx.edges"), create_using=nx.MultiGraph)
    add("nx.edges", "edgelist", nx_tool, back.number_of_nodes(), back.number_of_edges(), ("links",))

    nx.write_edgelist(spaced, os.path.join(folder, "nx.csv"), delimiter=",", data=["rate"])
    back = nx.read_edgelist(os.path.join(folder, "nx.csv"), delimiter=",", create_using=nx.MultiGraph,
                            data=[("rate", float)])
    add("nx.csv", "csv", nx_tool, back.number_of_nodes(), back.number_of_edges())

    pajek = nx.MultiGraph()
    pajek.add_nodes_from(g.nodes())
    pajek.add_edges_from((a, b, {"rate": repr(d["rate"]), "mttr": repr(d["mttr"])}) for a, b, d in g.edges(data=True))
    nx.write_pajek(pajek, os.path.join(folder, "nx.net"))
    back = nx.read_pajek(os.path.join(folder, "nx.net"))
    add("nx.net", "pajek", nx_tool, back.number_of_nodes(), back.number_of_edges(), ("links",))

    # A spreadsheet's export with a header, quoted ids and semicolons, by Python's csv module.
    with open(os.path.join(folder, "sheet.csv"), "w", newline="") as out:
        writer = csv.writer(out, delimiter=";", quoting=csv.QUOTE_MINIMAL)
        writer.writerow(["Source", "Target", "rate", "note", "mttr"])
        for a, b, rate in LINKS:
            writer.writerow([a, b, repr(rate), "fibre; leased", repr(LINK_MTTRS[rate])])
    add("sheet.csv", "csv", "Python csv " + sys.version.split()[0], len(g), len(LINKS), ("links",))

    h = igraph_graph()
    for name, writer, fmt, mttr, read in (("ig.graphml", h.write_graphml, "graphml", ("nodes", "links"), {}),
                                          ("ig.gml", h.write_gml, "gml", ("nodes", "links"), {}),
                                          ("ig.net", h.write_pajek, "pajek", (), {"link_rate_attribute": "weight"})):
        writer(os.path.join(folder, name))
        back = igraph.Graph.Read(os.path.join(folder, name), format=fmt)
        add(name, fmt, ig_tool, back.vcount(), back.ecount(), mttr, **read)

    with open(os.path.join(folder, "manifest.json"), "w") as out:
        json.dump(files, out, indent=1)
    with open(os.path.join(folder, "mttr.json"), "w") as out:
        json.dump({"nodes": {name: mttr for (name, _, _), mttr in zip(NODES, NODE_MTTRS)},
                   "links": [[rate, mttr] for rate, mttr in LINK_MTTRS.items()]}, out, indent=1)


if __name__ == "__main__":
    main(sys.argv[1])
