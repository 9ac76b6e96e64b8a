#pragma once

#include "wall/statecolors.h"

#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace tafelton {

struct FileDialogRequest {
    QString title;
    QString filter;       // "description|pattern|description|pattern", patterns split by ";"
    QString initialPath;  // the file chosen last time
};

// A font as the toolkit's font dialog shows and returns it. The style comes
// back too, so that a caller can leave it out knowingly.
struct FontChoice {
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // What the dialog says beside the font it opens on (that its family is
    // not installed, and which is shown instead); empty for nothing. Not
    // part of what comes back.
    QString note{};
};

// Every modal dialog and message box the program shows goes through here, so
// that tests can replace them with a scripted stand-in. GUI thread only.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Error box: error icon, OK.
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // Information box: information icon, OK.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // Question with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // An existing file, or empty when cancelled.
    virtual QString openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Runs one of the program's own modal dialogs; returns its result code.
    virtual int exec(QDialog* dialog) = 0;
    // The toolkit's font dialog opened on initial; nullopt when cancelled.
    virtual std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) = 0;
    // The toolkit's colour dialog preset with initial; nullopt when
    // cancelled. An empty title keeps the toolkit's own.
    virtual std::optional<StoredColor> chooseColor(QWidget* parent, StoredColor initial, const QString& title) = 0;
};

}  // namespace tafelton
