// Pajek's .net files, as Pajek, networkx and igraph write them: one *Vertices
// section, then links in *Edges, *Arcs, *Edgeslist or *Arcslist sections. The
// nodes are vertices 1 to N, in that order, with ids "1" to "N" and the names
// the file gives them as labels.
//
// A vertex line is NUMBER [NAME] [X Y [Z]] [SHAPE] [KEY VALUE]...: the name
// may be in double quotes, with spaces; x and y become the node attributes "x"
// and "y"; Pajek's shapes (ellipse, box, ...) are passed over; other pairs are
// node attributes. A link line is FROM TO [VALUE] [KEY VALUE]...: the value is
// the link attribute "weight", the pairs link attributes (so "rate 3e-6" gives
// the rate). A list line is FROM TO1 TO2 ..., a link to each. "%" starts a
// comment line; section keywords are read in any letter case; *Network names
// the network and is passed over. Arcs are read as joining both ways, with a
// note. A *Vertices line declares at most 100000 vertices, or one per byte
// of the file, so that a few bytes cannot ask for millions of nodes. Places
// are lines.
//
// For general_network_file.cpp; raises GeneralNetworkFileError naming the line
// for a section it does not read (*Matrix), a vertex number outside 1 to N and
// anything before *Vertices.
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParsePajek(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

}  // namespace velmira
