// A dump of the whole link graph as input for Graphviz "dot": one record
// node per link object, one edge per resolved link reference. Boolean keys
// "LinkerGraphTool..." choose what the nodes show; nothing in the engine
// calls it, a developer does from a debugger.
//
// The file is "/tmp/graph.txt" (under the host root) unless the key
// "LinkerGraphToolPath" names another; it is opened without following a
// symbolic link at its name. Addresses print with two hexadecimal digits
// per byte of a pointer (16 on 64-bit hosts).
#pragma once

extern "C" void PrintGraphvizInput(void);
