#pragma once

#include "models/i18n/languagefiles.h"
#include "models/i18n/languagelines.h"
#include "models/i18n/toolkittranslation.h"

#include <QObject>
#include <QString>
#include <vector>

class QWidget;

namespace tafelton {

class DialogService;
class SettingsStore;

// The interface languages: the catalogue of installed languages, the one in
// use and its lines, the start-up choice with its fallback to English, and
// switching while the program runs. Messages go through the dialog service;
// the choice is kept as "sprachid" in the settings store. The toolkit's own
// texts follow the language in use. GUI thread only.
class Languages : public QObject {
    Q_OBJECT

public:
    // interfaceRoot: the main window; applyLines applies the lines to it and
    // to every dialog below it. dialogParent: the same window, for messages.
    Languages(SettingsStore& settings, DialogService& dialogs, QObject* interfaceRoot, QWidget* dialogParent,
              QObject* parent = nullptr);

    // The folder that holds "lang" (and "docs"): dataFolder() unless set.
    QString programFolder() const { return m_programFolder; }
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    LanguageLines& lines() { return m_lines; }
    const LanguageLines& lines() const { return m_lines; }
    // The installed languages in catalogue order; item k of the Language
    // submenu is entry k.
    const std::vector<LanguageEntry>& catalogue() const { return m_list; }
    QString currentLanguage() const { return m_current; }

    // The first stages of the start-up sequence: the catalogue, the stored
    // or the system's language with the fallback to English, and the tick.
    // False when the program cannot go on; the message has been shown.
    bool start();
    // Reads the lines of a language; false, after a message, when its file
    // is missing or unreadable. A line the language leaves empty or lacks is
    // taken from English. Does not apply them.
    bool loadLines(const QString& id);
    // Copies the lines into the window and its dialogs.
    void applyLines();
    // The Language submenu's item k was chosen.
    void chooseLanguage(int index);
    // Lets go of the catalogue when the window closes.
    void release();

signals:
    // catalogue holds the catalogue: the Language submenu gets its items.
    void catalogueRead();
    // The item to tick (-1: none); also sent when it stays where it was, as
    // a clicked item has switched its own mark.
    void tickChanged(int item);
    // applyLines has run: texts that are made of more than a line (the
    // window caption) are to be shown again.
    void languageApplied();

private:
    bool readCatalogue();
    bool chooseAtStart();
    void apply(const QString& id);
    int itemOf(const QString& id) const;
    void tick(int item);
    void inform(const QString& text);
    void reportError(const QString& text);
    QString languageFile(const QString& id) const;

    SettingsStore& m_settings;
    DialogService& m_dialogs;
    QObject* m_interfaceRoot;
    QWidget* m_dialogParent;
    QString m_programFolder;
    LanguageLines m_lines;
    std::vector<LanguageEntry> m_list;
    QString m_current;
    ToolkitTranslation m_toolkit;
};

}  // namespace tafelton
