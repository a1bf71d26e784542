#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <optional>

namespace pw::test {

// Runs `task` to its end on a nested event loop and returns its value. Unlike
// QCoro::waitFor it takes results without a default constructor (pw::Result).
template <typename T> T waitFor(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto runner = [](QCoro::Task<T> t, std::optional<T> &out, QEventLoop &l) -> QCoro::Task<void> {
        out.emplace(co_await std::move(t));
        l.quit();
    }(std::move(task), result, loop);
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace pw::test

#include "platform/result.h"
#include <QtGlobal>

namespace pw::test {

// A fixture's store write: one that fails stops the test at once, loudly,
// instead of letting it go on from a state it did not set up.
inline void must(const Status &done)
{
    if (!done)
        qFatal("test fixture: a store write failed: %s", qPrintable(done.error()));
}

} // namespace pw::test
