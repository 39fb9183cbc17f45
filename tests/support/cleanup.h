#pragma once

#include <QScopeGuard>
#include <QtGlobal>

#include <exception>
#include <utility>

namespace velto::test {

// A case's clean-up, run when the case ends however it ends (a failed check returns early).
// A scope guard's destructor that throws ends the whole test program, so what fails here is
// reported as a warning: a failing case or row fails alone and the next ones still run.
template<typename F>
[[nodiscard]] auto cleanUp(F step)
{
    return qScopeGuard([step = std::move(step)]() noexcept {
        try {
            step();
        } catch (const std::exception &e) {
            qWarning("clean-up failed: %s", e.what());
        } catch (...) {
            qWarning("clean-up failed");
        }
    });
}

} // namespace velto::test
