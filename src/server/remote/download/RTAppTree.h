// The VIs and libraries that make up an application: the object and every
// downloadable object that refers to it, walked up through the references
// of a caller to its subVI ('BSVI'), of a static VI reference ('BSVR'), of
// a VI to its library ('VILB') and of a sub-library to its library
// ('SBLB').
#pragma once

#include <cstdint>
#include <vector>

class LinkObj;

// MarkAppRefers: appends the object and each referring object not yet in
// marked, in the order found; the number added. Without an object: the
// report, 0.
int32_t MarkAppRefers(LinkObj* obj, std::vector<LinkObj*>* marked);
