#pragma once

#include <QString>
#include <array>

namespace tafelton {

inline constexpr int kLanguageLineCount = 180;

// The texts of the current language, lines 1..180; empty until a language is
// loaded. A line outside that range reads as empty.
class LanguageLines {
public:
    QString operator[](int line) const
    {
        return line >= 1 && line <= kLanguageLineCount ? m_lines[static_cast<std::size_t>(line - 1)] : QString();
    }
    void set(int line, const QString& text)
    {
        if (line >= 1 && line <= kLanguageLineCount)
            m_lines[static_cast<std::size_t>(line - 1)] = text;
    }

private:
    std::array<QString, kLanguageLineCount> m_lines;
};

}  // namespace tafelton
