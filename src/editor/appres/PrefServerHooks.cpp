#include "editor/appres/PrefServerHooks.h"

namespace {

PrefServerHooks gHooks;

}  // namespace

PrefServerHooks& GetPrefServerHooks() {
    return gHooks;
}
