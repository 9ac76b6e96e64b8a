/*
 * Keeps at most one catalogue installed between calls: use() loads and installs the next
 * translator before it removes and frees the previous one.
 */
#include "models/i18n/toolkittranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tafelton {

ToolkitTranslation::ToolkitTranslation() = default;

ToolkitTranslation::~ToolkitTranslation()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

bool ToolkitTranslation::use(const QString& languageId)
{
    auto next = std::make_unique<QTranslator>();
    // An empty id skips the load and counts as not found, so it just takes the current catalogue
    // out.
    const bool found = !languageId.isEmpty()
        && next->load(QStringLiteral("qtbase_") + languageId, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found)
        QCoreApplication::installTranslator(next.get());
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator = found ? std::move(next) : nullptr;
    return found;
}

}  // namespace tafelton
