// The edge between compiled code and the engine: a routine that compiled
// code or the kernel calls runs its body here, so that no exception unwinds
// into compiled code. An exception is reported and the routine answers the
// value given for it.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "manager/report/DebugStream.h"

namespace codeproc_detail {
void ReportCaughtException(char const* routine, char const* what, _DebugOutputLevel level = kDWarn);
}  // namespace codeproc_detail

template <class Body, class R = std::invoke_result_t<Body>>
R CodeProcBoundary(char const* routine, std::type_identity_t<R> onException, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (std::exception const& e) {
        codeproc_detail::ReportCaughtException(routine, e.what());
    } catch (...) {
        codeproc_detail::ReportCaughtException(routine, nullptr);
    }
    return onException;
}

// For routines without a result.
template <class Body>
void CodeProcBoundaryVoid(char const* routine, Body&& body) noexcept {
    CodeProcBoundary(routine, 0, [&]() -> int {
        std::forward<Body>(body)();
        return 0;
    });
}

// The edge of a callback-table routine that lets an exception of external
// code pass: the exception is reported at level 4 and the process ends.
template <class Body, class R = std::invoke_result_t<Body>>
R CallbackTableBoundary(char const* routine, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (std::exception const& e) {
        codeproc_detail::ReportCaughtException(routine, e.what(), kDAbort);
    } catch (...) {
        codeproc_detail::ReportCaughtException(routine, nullptr, kDAbort);
    }
    DebugStreamAbort();
}
