// GML text made ready for igraph's reader (files/igraph_reader.cpp), so that
// GML's numbers follow the rules of every other format, with each line where
// it was, so that igraph's line numbers still hold:
// - a real with no digit after its point ("1.E-05", as networkx writes it),
//   which igraph refuses, gets a 0 there;
// - a CR alone ends a line, as LF does (igraph ends a comment at LF only);
// - an attribute of the nodes (or of the edges) that some node (edge) gives a
//   number igraph reads otherwise than text/number_grammar.h does (nan and
//   inf, which it keeps, 1e-400 and 1e999, which it refuses, the subnormal
//   1e-320, which it refuses too) has all its values put in quotes: igraph
//   keeps them as the texts they are, and the rules read each one as every
//   other reader does, a rate of "nan" refused, one of "1e-320" taken; so
//   has an attribute that some element gives as a text, of which igraph would
//   make the numbers of the others texts of 15 significant digits.
// Text in quotes is left as it is; ids, sources and targets are igraph's.
#pragma once

#include <string>
#include <string_view>

namespace velmira {

std::string GmlForIgraph(std::string_view bytes);

}  // namespace velmira
