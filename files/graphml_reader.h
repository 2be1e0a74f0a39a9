// GraphML read with libxml2, as networkx, igraph, yEd, Gephi and Cytoscape
// write it (the rules are in files/general_network_file.h): the first
// top-level graph, nodes by their XML ids, every <data> an attribute by its
// key's attr.name, yEd's label and geometry. Raises GeneralNetworkFileError
// naming the line; loads no external entity and prints nothing.
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseGraphMl(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

// libxml2 prints some errors (a document in an encoding it cannot convert, for
// one) through its generic handler, whatever handler a reader has. While one of
// these lives, libxml2 on this thread keeps the first such message here
// instead; the handler is the thread's own, so other threads are untouched.
class XmlMessagesKept {
public:
    XmlMessagesKept();
    ~XmlMessagesKept();
    XmlMessagesKept(const XmlMessagesKept&) = delete;
    XmlMessagesKept& operator=(const XmlMessagesKept&) = delete;
    const std::string& First() const { return first_; }

private:
    static void Keep(void* context, const char* format, ...);
    void* previous_context_;
    void (*previous_handler_)(void*, const char*, ...);
    std::string first_;
    bool whole_ = false;  // libxml2 writes a message in pieces, up to a newline
};

}  // namespace velmira
