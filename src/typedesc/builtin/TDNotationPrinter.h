// The type notation of a descriptor, written from the descriptor alone: the
// form in which the built-in type table's data file gives its entries, and
// the debug dump of descriptors. The printer knows the notation only by its
// keyword spellings (TDNotationKeywords.h) and the assembly text that
// "corelib" stands for; it never reads the table.
//
// Every part is written in full: an element that is also a table entry is
// written out, never as a reference to the entry, and a refnum's identity
// with the values it holds rather than the defaults they came from. A part
// the notation has no form for is written as "?(...)" with what it holds, a
// note no reader accepts, and the text is then not exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "typedesc/core/descriptor/TDHandles.h"

class TDAutoRIDoImp;
class TDDotNetRIDoImp;
class TDImp;

class TDNotationPrinter {
public:
    // The notation of the descriptor; null is the null descriptor.
    explicit TDNotationPrinter(TDImp const* td);
    explicit TDNotationPrinter(TDR const& td) : TDNotationPrinter(td.GetTDImpPtr().get()) {}

    std::string const& Text() const { return m_text; }
    // False when a note stands in the text for a part without a form.
    bool IsExact() const { return m_exact; }
    // The text in lines of at most width bytes where it can break: after the
    // ", " between two members of a list (never inside a quoted text), the
    // comma ending the line and each further line starting with a tab. A
    // line joined with the next by one space in place of the tab gives the
    // text back. A line without a break within width is longer.
    std::vector<std::string> Lines(size_t width) const;

private:
    void Type(TDImp const* td);
    void Typedef(TDImp const* td);
    void Inner(TDImp const* td);
    void Numeric(TDImp const* td);
    void StringKind(TDImp const* td, std::string_view word);
    void Tag(TDImp const* td);
    void Array(TDImp const* td, std::string_view word);
    void Cluster(TDImp const* td);
    void Function(TDImp const* td);
    void MeasureData(TDImp const* td);
    void Refnum(TDImp const* td);
    void Identity(TDImp const* td);
    // The clauses of the two identities; false when the notation has none
    // for what the identity holds.
    bool Automation(TDAutoRIDoImp const& id);
    bool DotNet(TDDotNetRIDoImp const& id);
    void Unknown(TDImp const* td);

    // The head words, then the descriptor's name and the note of flags the
    // notation does not hold.
    void Head(TDImp const* td, std::initializer_list<std::string_view> words);
    void Head(TDImp const* td, std::string_view word) { Head(td, {word}); }
    void Name(TDImp const* td);
    void Elements(TDImp const* td);
    // "{a, b}" and the like: member(i) writes member i; a line may break
    // after each ", ".
    template <class Member>
    void List(char open, char close, int32_t count, Member member);
    void Word(std::string_view word);
    void Number(long long value);
    void Quoted(unsigned char const* bytes, size_t length);
    void QuotedPStr(unsigned char const* pstr);
    void QuotedCStr(char const* text);
    // " ?(what)": the text is no longer exact.
    void Note(std::string const& what);

    std::string m_text;
    // Offsets just after each ", " between list members.
    std::vector<size_t> m_breaks;
    bool m_exact = true;
};

// The notation of the descriptor.
std::string TDNotationText(TDR const& td);

// Writes the notation as level-0 reports, one per line of the continued
// form, the first after the title and ": " when a title is given.
void DumpTDNotation(TDR const& td, char const* title);
