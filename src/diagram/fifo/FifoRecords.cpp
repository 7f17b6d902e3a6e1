/*
 * Keeps the records behind FIFO refnums and decides when each is freed. A cookie in gFifoJar
 * carries a FIFORefInfo pointer as its word; that record holds one library instance and one
 * counted reference to a FIFOID, which owns the library FIFO. InitFifoBookkeeping has to make the
 * jar and the locks before refnums can be created. Whoever drops the last use of a cookie, the
 * closer or a transfer's FifoRefUse, deletes the refnum record, and the last reference to the
 * FIFOID takes the library FIFO and its name entry with it.
 */
#include "diagram/fifo/FifoRecords.h"

#include <mutex>
#include <new>

#include "diagram/fifo/FifoLibrary.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kModule[] = "diagram/fifo/FifoRecords";

// The handle is stored only after a successful creation, so a lock that failed stays null and the
// next call tries it again.
MgErr MakeLock(std::atomic<ThMutex>& lock, char const* name, char const* failure) {
    if (lock.load())
        return mgNoErr;
    ThMutex made = nullptr;
    MgErr const err = ThMutexCreate(&made, name);
    if (err)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << failure;
    else
        lock.store(made);
    return err;
}

std::mutex gInitMutex;

}  // namespace

std::atomic<MagicCookieJar> gFifoJar{nullptr};
std::atomic<ThMutex> gCreateDestroyLock{nullptr};
std::atomic<ThMutex> gFifoDescriptorLock{nullptr};

FIFOID::FIFOID(void* libraryFifo, uint32_t typeKey, int32_t valuesPerElement, int32_t valueSize,
               int32_t arrayHeaderSize)
    : m_libraryFifo(libraryFifo),
      m_typeKey(typeKey),
      m_valuesPerElement(valuesPerElement),
      m_valueSize(valueSize),
      m_arrayHeaderSize(arrayHeaderSize) {}

FIFOID::~FIFOID() {
    if (m_libraryFifo)
        FifoProc<DestroyCNBFIFOProc>(kFifoDestroy)(m_libraryFifo);
    auto& names = M_fifoNameMap();
    // The entry goes only if it points at this record: a record whose creation failed after its
    // name was copied was never entered in the table.
    auto const it = names.find(m_name);
    if (!m_name.empty() && it != names.end() && it->second == this)
        names.erase(it);
}

bool FIFOID::Init(int* err, LStrHandle* name) {
    if (!err)
        return false;
    *err = mgNoErr;
    if (!name || !*name || !**name || (**name)->cnt <= 0)
        return true;
    try {
        m_name.assign(reinterpret_cast<char const*>((**name)->str), static_cast<size_t>((**name)->cnt));
    } catch (std::bad_alloc const&) {
        *err = mFullErr;
    }
    return *err == mgNoErr;
}

uint32_t FIFOID::ElementBytes() const {
    // The 32 bits suffice because FifoRequest::Sized() bounds the product before a record is made:
    // 10 values of 8 bytes give 80.
    return static_cast<uint32_t>(m_valuesPerElement) * static_cast<uint32_t>(m_valueSize);
}

void FIFOID::Release() {
    // The count starts at 1, and that reference passes to the first refnum record. Deleting edits
    // the name table, hence the lock the caller holds.
    if (--m_refCount == 0)
        delete this;
}

std::map<std::string, FIFOID*>& FIFOID::M_fifoNameMap() {
    static std::map<std::string, FIFOID*> names;
    return names;
}

WaveformFIFOID::WaveformFIFOID(void* libraryFifo, uint32_t typeKey, int32_t valuesPerElement, int32_t valueSize,
                               int32_t arrayHeaderSize, uint32_t bytesPerSample)
    : FIFOID(libraryFifo, typeKey, valuesPerElement, valueSize, arrayHeaderSize) {
    uint32_t const total = ElementBytes();
    auto const capacity = static_cast<uint32_t>(valuesPerElement);
    // A failed allocation leaves a null pointer here, which Init turns into an error.
    m_read.reset(new (std::nothrow) NBWaveformTranslator(total, capacity, bytesPerSample, arrayHeaderSize));
    m_write.reset(new (std::nothrow) NBWaveformTranslator(total, capacity, bytesPerSample, arrayHeaderSize));
}

WaveformFIFOID::~WaveformFIFOID() {
    ThMutexDestroy(m_readMutex);
    ThMutexDestroy(m_writeMutex);
}

bool WaveformFIFOID::Init(int* err, LStrHandle* name) {
    if (!FIFOID::Init(err, name))
        return false;
    bool ok = m_read && m_write;
    if (!ok)
        *err = mFullErr;
    ok = ok && m_read->Init(err) && m_write->Init(err);
    if (ok && (*err = ThMutexCreate(&m_readMutex, "WaveformFIFOID::read")) == mgNoErr)
        *err = ThMutexCreate(&m_writeMutex, "WaveformFIFOID::write");
    ok = ok && *err == mgNoErr;
    // A record that fails here has no translators left, so ReadTranslator() and WriteTranslator()
    // must not be called on it; a mutex already made is left to the destructor.
    if (!ok) {
        m_read.reset();
        m_write.reset();
    }
    return ok;
}

MgErr InitFifoBookkeeping() {
    std::lock_guard<std::mutex> const lock(gInitMutex);
    // Each piece is made only where it is missing, so a call after a partial failure completes the
    // set.
    if (!gFifoJar.load() && !(gFifoJar = MCNewRefJar())) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Can't create FIFO Refnum Cookie Jar";
        return mFullErr;
    }
    if (MgErr err = MakeLock(gCreateDestroyLock, "gCreateDestroyLock", "Can't create FIFO Create/Delete Mutex"))
        return err;
    return MakeLock(gFifoDescriptorLock, "gFifoDescriptorLock", "Can't create FIFODescriptor Mutex");
}

void DisposeFifoBookkeeping() {
    std::lock_guard<std::mutex> const lock(gInitMutex);
    if (MagicCookieJar const jar = gFifoJar.exchange(nullptr))
        MCDisposeJar(jar);
    ThMutexDestroy(gCreateDestroyLock.exchange(nullptr));
    ThMutexDestroy(gFifoDescriptorLock.exchange(nullptr));
}

FIFORefInfo* NewFifoRefInfo(FIFOID* fifo) {
    // The record takes over a reference without counting it: the caller either hands over the
    // first one or calls Retain() itself.
    auto* info = new (std::nothrow) FIFORefInfo{fifo, nullptr, {}};
    if (info)
        info->instance = FifoProc<CreateCNBFIFOInstanceProc>(kFifoCreateInstance)(fifo->LibraryFifo());
    return info;
}

void DeleteFifoRefInfo(FIFORefInfo* info) {
    if (!info)
        return;
    // RTFIFOCreate and RTFIFODeleteByRefNum can arrive here already holding this lock, so it is
    // taken again on the same thread.
    ThMutexLock const lock(gFifoDescriptorLock);
    // The instance goes first, since releasing the record may destroy the library FIFO it was made
    // from.
    if (info->instance)
        FifoProc<DestroyCNBFIFOInstanceProc>(kFifoDestroyInstance)(info->instance);
    if (info->fifo)
        info->fifo->Release();
    delete info;
}

MgErr DropFifoCreationUse(MagicCookie_t refnum) {
    uintptr_t word = 0;
    // The record is read before the use is dropped: the last drop frees the slot.
    // A refnum gives up its creation use once.
    if (MCGetCookieInfo(gFifoJar, refnum, &word) != mgNoErr || !word ||
        reinterpret_cast<FIFORefInfo*>(word)->closed.exchange(true))
        return -2200;
    // The count is the one before the drop. With one transfer running it is 2, the record stays,
    // and that transfer's own release gets 1 and deletes it.
    int32_t const count = MCReleaseCookie(gFifoJar, refnum);
    if (count == 1)
        DeleteFifoRefInfo(reinterpret_cast<FIFORefInfo*>(word));
    return count > 0 ? mgNoErr : -2200;
}

FifoRefUse::FifoRefUse(MagicCookie_t refnum) : m_refnum(refnum) {
    uintptr_t word = 0;
    // The use is taken before the closed flag is read, so the record cannot be deleted while it is
    // examined or during the transfer.
    m_retained = gFifoJar && MCRetainCookie(gFifoJar, refnum, &word);
    if (m_retained) {
        m_info = reinterpret_cast<FIFORefInfo*>(word);
        m_usable = m_info && !m_info->closed.load() && m_info->fifo && m_info->instance;
    }
}

FifoRefUse::~FifoRefUse() {
    // An unusable refnum that was retained still gives its use back, and may be the last to do so.
    if (m_retained && MCReleaseCookie(gFifoJar, m_refnum) == 1)
        DeleteFifoRefInfo(m_info);
}

bool RTFIFOIsValidRefNum(MagicCookie_t refnum) {
    return gFifoJar && MCIsACookie(gFifoJar, refnum);
}
