#pragma once

#include <QString>
#include <stdexcept>

namespace tafelton {

// The one error the core raises at its edge: a file that cannot be opened,
// read or written, a malformed number, a settings value of the wrong type.
// It ends the command in progress; the application-wide handler shows it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace tafelton
