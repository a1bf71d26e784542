#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <optional>

namespace pw::test {

// Runs `task` to its end on a nested event loop and returns its value. Unlike
// QCoro::waitFor it takes results without a default constructor (pw::Result).
template <typename T>
T waitFor(QCoro::Task<T> &&task)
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
