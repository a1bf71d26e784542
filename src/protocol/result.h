#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace pw {

// The outcome of work that can fail: a value, or the reason it could not be
// had, in words fit for a debug line. Loads, store writes and server calls all
// report through it, so a caller has one way to look at a failure.
template <typename T> class [[nodiscard]] Result
{
  public:
    static Result success(T v) { return Result(std::move(v), {}); }
    static Result failure(QString why) { return Result(std::nullopt, std::move(why)); }
    // A failure that says nothing yet: for slots filled later (QCoro::waitFor
    // needs one); code that fails says why with failure().
    Result() : Result(std::nullopt, QStringLiteral("no result")) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    // Empty on success.
    const QString &error() const { return m_error; }

  private:
    Result(std::optional<T> v, QString e) : m_value(std::move(v)), m_error(std::move(e)) {}
    std::optional<T> m_value;
    QString m_error;
};

// Work that yields nothing but can fail (a store write, a removal).
template <> class [[nodiscard]] Result<void>
{
  public:
    static Result success() { return Result(QString()); }
    static Result failure(QString why) { return Result(why.isEmpty() ? QStringLiteral("failed") : std::move(why)); }
    // See Result<T>::Result().
    Result() : Result(QStringLiteral("no result")) {}

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

  private:
    explicit Result(QString e) : m_error(std::move(e)) {}
    QString m_error;
};

using Status = Result<void>;

} // namespace pw
