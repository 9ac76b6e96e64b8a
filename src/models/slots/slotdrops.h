#pragma once

#include "models/i18n/languagelines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

class QWidget;

namespace tafelton {

class CartDocument;
class CartWall;
class DialogService;
class LanguageLines;
class SlotPresses;

// What files dragged onto the window would do there, worked out afresh at
// every move of the pointer so that the window can show it.
struct DropPlan {
    enum class Action {
        Ignore,       // nothing that can be dropped here: the pointer says no
        AssignAudio,  // the files go to the slots listed, in that order
        OpenCart,     // the one cart file is opened as Open opens it
        Refuse,       // taken, so that the drop can say why it does nothing
    };
    Action action = Action::Ignore;
    QStringList files;          // local paths, in the order they were dragged
    std::vector<int> targets;   // AssignAudio: the slot under the pointer, then the empty ones after it
    LanguageLine reasonLine{};  // Refuse: the language line that says why
};

// Files dropped on the window from a file manager. Audio files dropped on a
// slot are assigned as assign-anew does: the first to that slot, the rest to
// the empty slots that follow it. A single cart file dropped anywhere opens
// as Open does, unsaved changes asked about first. Whatever is not done is
// told in a message; a drop never fails silently. GUI thread only.
class SlotDrops {
public:
    SlotDrops(CartWall& wall, CartDocument& document, SlotPresses& presses, const LanguageLines& lines,
              DialogService& dialogs, QWidget* dialogParent);

    // urls: what is dragged (none for text, pictures and the like); slot:
    // the slot under the pointer, 0 when it is over no slot.
    DropPlan plan(const QList<QUrl>& urls, int slot) const;
    // Run once the drop has been delivered, never inside it: a question or
    // a message would hold the file manager until it is answered.
    void drop(const QList<QUrl>& urls, int slot);

private:
    void assignAll(const DropPlan& plan);
    void openCart(const QString& path);
    void tell(const QString& text);

    CartWall& m_wall;
    CartDocument& m_document;
    SlotPresses& m_presses;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    QWidget* m_dialogParent;
};

// A cart file by its name, whatever the case of its extension.
bool isCartFileName(const QString& path);

}  // namespace tafelton
