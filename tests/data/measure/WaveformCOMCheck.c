/* External code's view of the waveform objects: only the public header,
 * compiled as C. Each step returns its number on failure, 0 when all pass. */
#include <string.h>

#include "data/measure/WaveformCOM.h"

int WaveformCOMCheck(IWaveform* wave, IWaves* waves, IWaves* fake);

/* The steps run in order and build on each other. The caller supplies a DBL waveform with one
   reference and no attribute called "name", a collection that can be allocated, and a fake
   collection that holds exactly one waveform. */
int WaveformCOMCheck(IWaveform* wave, IWaves* waves, IWaves* fake) {
    IWaveformVtbl const* const w = (IWaveformVtbl const*)wave->vtbl;
    IWavesVtbl const* const c = (IWavesVtbl const*)waves->vtbl;
    IWavesVtbl const* const f = (IWavesVtbl const*)fake->vtbl;
    /* Pointing out at itself gives a value that is surely not null, so step 3 can tell an
       untouched output from a cleared one. */
    void* out = &out;
    int32_t n = -1, version = 0, i32 = 0, flag = 0, counted = 0;
    double f64 = 0;
    char text[8];
    double values[3] = {1.0, 2.0, 3.0};
    double back[3] = {0};
    WDBuffer b1;
    WDBuffer_v2 b2;
    WDBuffer many1[2];
    WDBuffer_v2 many2[2];
    IWaveform* item = NULL;

    /* Tables are compared by address: each object must use the very table that GetComVTable
       returns for its kind. */
    if (GetComVTable(1) != w || GetComVTable(2) != c || GetComVTable(3) != f) return 1;
    if (!IsAllocatedbyCurrentRunTime((uint8_t*)wave) || !IsAllocatedbyCurrentRunTime((uint8_t*)fake)) return 2;
    if (w->QueryInterface(wave, NULL, &out) != ZB_E_FAIL || out != &out) return 3;
    /* Both calls return the count before the change: 1 going up, 2 coming down, which leaves the
       original single reference. */
    if (w->AddRef(wave) != 1 || w->Release(wave) != 2) return 4;
    if (w->AllocateSamples(wave, 3) != ZB_S_OK) return 5;
    memset(&b1, 0, sizeof b1);
    if (w->AccessSamples(wave, 1, &b1) != ZB_S_OK || b1.size != 3 || b1.version != 4 || b1.wave != wave) return 6;
    ((double*)b1.data)[2] = 7.5;
    /* These fields are only changed in the buffer; UnaccessSamples carries them into the waveform,
       where step 8 reads 0.5 and -3 back. */
    b1.dt = 0.5;
    b1.error = -3;
    if (w->UnaccessSamples(wave, &b1) != ZB_S_OK) return 7;
    memset(&b2, 0, sizeof b2);
    /* The second buffer version describes the same 3 samples as 3 rows by 1 column, and must see
       the 7.5 written through the first. */
    if (w->AccessSamples_v2(wave, 2, &b2) != ZB_S_OK || b2.rows != 3 || b2.columns != 1 || b2.dt != 0.5 ||
        b2.error != -3 || ((double*)b2.data)[2] != 7.5 || b2.type != kWDDBL)
        return 8;
    if (w->UnaccessSamples_v2(wave, &b2) != ZB_S_OK) return 9;
    if (w->SetError(wave, 0, NULL) != ZB_S_OK || w->GetVersion(wave, &version) != ZB_S_OK || version != 4) return 10;
    if (w->HasAttribute(wave, "name") != ZB_E_FAIL) return 11;
    if (w->SetAttributeStr(wave, "name", "ch0") != ZB_S_OK || w->HasAttribute(wave, "name") != ZB_S_OK) return 12;
    /* The size is that of the whole buffer, terminator included; "ch0" needs 4 of the 8 bytes. */
    if (w->GetAttributeStr(wave, "name", (int32_t)sizeof text, text) != ZB_S_OK || strcmp(text, "ch0") != 0) return 13;
    if (w->SetAttributeI32(wave, "i", 5) != ZB_S_OK || w->GetAttributeI32(wave, "i", &i32) != ZB_S_OK || i32 != 5)
        return 14;
    if (w->SetAttributeF64(wave, "f", 2.5) != ZB_S_OK || w->GetAttributeF64(wave, "f", &f64) != ZB_S_OK || f64 != 2.5)
        return 15;
    if (w->SetAttributeBool(wave, "b", 7) != ZB_S_OK || w->GetAttributeBool(wave, "b", &flag) != ZB_S_OK || flag != 1)
        return 16;
    /* Digital samples are refused on a DBL waveform. */
    if (w->AllocateDigitalSamples(wave, 1, 1, 0) != ZB_E_FAIL) return 17;
    if (w->SetArrayAttribute(wave, "a", 0x0A, values, 3) != ZB_S_OK) return 18;
    if (w->GetArrayAttribute(wave, "a", 0x0A, back, 3, &counted) != ZB_S_OK || counted != 3 || back[2] != 3.0) return 19;

    if (c->Allocate(waves, kWDCollection, 2, 4) != ZB_S_OK || c->Count(waves, &n) != ZB_S_OK || n != 2) return 20;
    /* Item hands over a reference of its own. Release returning 1 shows it was the only one on
       that object, so item dangles afterwards. */
    if (c->Item(waves, 1, &item) != ZB_S_OK || !item || ((IWaveformVtbl const*)item->vtbl)->Release(item) != 1)
        return 21;
    if (c->Remove(waves, 0) != ZB_E_FAIL || c->SetError(waves, -1, NULL) != ZB_E_FAIL) return 22;
    memset(many1, 0, sizeof many1);
    /* One call fills a buffer per waveform, each with 4 samples. Unlike access through a single
       waveform, wave stays null, so it cannot be used to find the owner. */
    if (c->AccessSamples(waves, 1, 2, many1) != ZB_S_OK || many1[1].size != 4 || many1[1].wave != NULL) return 23;
    if (c->UnaccessSamples(waves, 2, many1) != ZB_S_OK) return 24;
    memset(many2, 0, sizeof many2);
    if (c->AccessSamples_v2(waves, 1, 2, many2) != ZB_S_OK || many2[1].rows != 4 || many2[1].wave != NULL) return 25;
    if (c->UnaccessSamples_v2(waves, 2, many2) != ZB_S_OK) return 26;
    /* The collection can be emptied as a whole, although removing a single item failed in step 22. */
    if (c->RemoveAll(waves) != ZB_S_OK || c->Count(waves, &n) != ZB_S_OK || n != 0) return 27;

    /* These entries are null in the fake's table, so a caller must test them before calling. */
    if (f->AccessSamples || f->UnaccessSamples || f->AccessSamples_v2 || f->UnaccessSamples_v2) return 28;
    if (f->Count(fake, &n) != ZB_S_OK || n != 1 || f->Remove(fake, 0) != ZB_E_FAIL || f->RemoveAll(fake) != ZB_E_FAIL)
        return 29;
    /* The fake can hold one waveform only: a count of 1 is accepted and 2 is refused. */
    if (f->Allocate(fake, 0, 1, 2) != ZB_S_OK || f->Allocate(fake, 0, 2, 2) != ZB_E_FAIL) return 30;
    if (f->SetError(fake, -2, NULL) != ZB_S_OK) return 31;
    /* Clears the stale pointer from step 21, so that step 32 can prove a bad index leaves the
       output alone. */
    item = NULL;
    if (f->Item(fake, 1, &item) != ZB_E_FAIL || item != NULL) return 32;
    if (f->Item(fake, 0, &item) != ZB_S_OK || ((IWaveformVtbl const*)item->vtbl)->Release(item) != 1) return 33;
    return 0;
}
