// The engine's bookkeeping of real-time FIFOs: one record per FIFO, shared by
// its refnums, the table of FIFO names, one record per refnum and the refnum
// jar whose cookies carry use counts.
//
// Locks: gCreateDestroyLock before gFifoDescriptorLock. The descriptor lock
// guards the name table, the records' reference counts and the deletion of
// refnum records; transfers take neither and rely on the cookies' use counts.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "diagram/fifo/WaveformTranslator.h"
#include "manager/report/LStr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/CookieJar.h"

// A FIFO: its library FIFO, its name and the shape of its elements.
class FIFOID {
public:
    FIFOID(void* libraryFifo, uint32_t typeKey, int32_t valuesPerElement, int32_t valueSize, int32_t arrayHeaderSize);
    virtual ~FIFOID();
    FIFOID(FIFOID const&) = delete;
    FIFOID& operator=(FIFOID const&) = delete;

    // Copies a non-empty name into the record; *err receives the copy's
    // error (2 when it cannot be made). False for a null err or a failed copy.
    virtual bool Init(int* err, LStrHandle* name);

    void* LibraryFifo() const { return m_libraryFifo; }
    uint32_t TypeKey() const { return m_typeKey; }
    int32_t ValuesPerElement() const { return m_valuesPerElement; }
    int32_t ValueSize() const { return m_valueSize; }
    int32_t ArrayHeaderSize() const { return m_arrayHeaderSize; }
    // Bytes of one element: values per element × value size.
    uint32_t ElementBytes() const;
    std::string const& Name() const { return m_name; }

    // Under gFifoDescriptorLock.
    void Retain() { ++m_refCount; }
    // Under gFifoDescriptorLock; deletes the record with its last reference.
    void Release();

    static std::map<std::string, FIFOID*>& M_fifoNameMap();

private:
    void* m_libraryFifo;
    std::string m_name;
    int32_t m_refCount = 1;
    uint32_t m_typeKey;
    int32_t m_valuesPerElement;
    int32_t m_valueSize;
    int32_t m_arrayHeaderSize;
};

// A FIFO of waveforms: a translator and its mutex for each direction.
class WaveformFIFOID final : public FIFOID {
public:
    WaveformFIFOID(void* libraryFifo, uint32_t typeKey, int32_t valuesPerElement, int32_t valueSize,
                   int32_t arrayHeaderSize, uint32_t bytesPerSample);
    ~WaveformFIFOID() override;

    bool Init(int* err, LStrHandle* name) override;

    NBWaveformTranslator& ReadTranslator() { return *m_read; }
    NBWaveformTranslator& WriteTranslator() { return *m_write; }
    ThMutex ReadMutex() const { return m_readMutex; }
    ThMutex WriteMutex() const { return m_writeMutex; }

private:
    std::unique_ptr<NBWaveformTranslator> m_read;
    std::unique_ptr<NBWaveformTranslator> m_write;
    ThMutex m_readMutex = nullptr;
    ThMutex m_writeMutex = nullptr;
};

// One refnum: its FIFO and its library instance. A closed refnum starts no
// more transfers; those running finish on its records.
struct FIFORefInfo {
    FIFOID* fifo;
    void* instance;
    std::atomic<bool> closed{false};
};

// Pointer-sized records; null until the first FIFO initialisation, made
// once and kept.
extern std::atomic<MagicCookieJar> gFifoJar;
extern std::atomic<ThMutex> gCreateDestroyLock;
extern std::atomic<ThMutex> gFifoDescriptorLock;

// Makes the jar and the two locks where they are missing; 0, or 2 for the
// jar and the mutex error for a lock.
MgErr InitFifoBookkeeping();
// The shutdown step: the jar and the two locks go, so that the next start
// makes them anew.
void DisposeFifoBookkeeping();

// A refnum record for the FIFO with a new library instance; the record
// without one when the library gives none.
FIFORefInfo* NewFifoRefInfo(FIFOID* fifo);
// Destroys the instance and releases the FIFO record, under the descriptor
// lock.
void DeleteFifoRefInfo(FIFORefInfo* info);

// Closes the refnum to new transfers and drops its creation use; the last
// use deletes its record. -2200 when the cookie was no longer live.
MgErr DropFifoCreationUse(MagicCookie_t refnum);

// A use of a refnum held for one transfer; Info() is null for a refnum that
// is not live, is closed or lacks its FIFO or instance.
class FifoRefUse {
public:
    explicit FifoRefUse(MagicCookie_t refnum);
    ~FifoRefUse();
    FifoRefUse(FifoRefUse const&) = delete;
    FifoRefUse& operator=(FifoRefUse const&) = delete;

    FIFORefInfo* Info() const { return m_usable ? m_info : nullptr; }

private:
    MagicCookie_t m_refnum;
    FIFORefInfo* m_info = nullptr;
    bool m_retained = false;
    bool m_usable = false;
};

// Whether the value is a live cookie of the FIFO jar.
bool RTFIFOIsValidRefNum(MagicCookie_t refnum);
