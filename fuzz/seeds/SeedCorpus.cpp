/*
 * Turns byte vectors into seed files, one folder per target, and keeps the count and a failure
 * flag that is never cleared, so a caller can write everything and ask once at the end. The Add
 * with selector bytes puts them before the body and passes the result to the plain Add, which does
 * the writing.
 */
#include "SeedCorpus.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

SeedCorpus::SeedCorpus(fs::path root) : m_root(std::move(root)) {
    std::error_code err;
    fs::remove_all(m_root, err);
    fs::create_directories(m_root, err);
    if (err) {
        std::fprintf(stderr, "cannot make %s: %s\n", m_root.c_str(), err.message().c_str());
        m_failed = true;
    }
}

bool SeedCorpus::Add(char const* target, std::string const& name, Bytes const& bytes) {
    fs::path const folder = m_root / target;
    std::error_code err;
    fs::create_directories(folder, err);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // err tells of the folder, the stream state of a file that did not open or take the bytes. A
    // failed seed is not counted.
    if (err || !out) {
        std::fprintf(stderr, "cannot write the seed %s of %s\n", name.c_str(), target);
        m_failed = true;
        return false;
    }
    ++m_count;
    return true;
}

bool SeedCorpus::Add(char const* target, std::string const& name, std::initializer_list<uint8_t> selector,
                     Bytes const& bytes) {
    Bytes seed(selector);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return Add(target, name, seed);
}

Bytes BytesOf(std::string const& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (Bytes const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes SeedWriter::Take() {
    return TakeHandleBytes(m_buf.GetHandle(true));
}
