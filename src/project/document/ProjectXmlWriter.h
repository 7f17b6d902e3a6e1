// The writer of project XML: the declaration, the root item with the
// document's plug-in records as its first children, and the item tree,
// three spaces a level, lines ended by a line feed. Each line goes to the
// sink as it is made; a sink that fails a write fails the writing.
#pragma once

#include <string>
#include <string_view>

#include "project/document/ProjectInterfaces.h"

class CProjectData;

class ProjectXmlSink {
public:
    virtual bool Write(std::string_view text) = 0;

protected:
    ~ProjectXmlSink() = default;
};

class ProjectStringSink final : public ProjectXmlSink {
public:
    bool Write(std::string_view text) override {
        text_.append(text);
        return true;
    }
    std::string const& text() const { return text_; }

private:
    std::string text_;
};

inline constexpr std::string_view kProjectXmlDeclaration = "<?xml version='1.0'?>\n";

// 0, or 0x80004005 when a write failed or the document holds what XML
// cannot carry (see CProjectDataItem::WriteXml).
HRESULT WriteProjectDocument(CProjectData const& document, ProjectXmlSink& out);
