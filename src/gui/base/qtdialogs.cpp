/*
 * Shows message, file, font and colour dialogs through Qt, behind an interface whose
 * implementation can be swapped at run time. dialogs() returns a forwarding object; each call on
 * it goes through current(), which picks the installed service or, without one, the Qt
 * implementation. File filters are translated from the "name|patterns" form on the way, and
 * colours are converted between the stored form and QColor.
 */
#include "gui/base/qtdialogs.h"

#include "gui/base/qtcolor.h"
#include "models/base/version.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

namespace tafelton {

namespace {

class QtDialogService final : public DialogService {
public:
    void error(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
        // Without this Qt guesses the format, and a text or file name that looks like markup would
        // be rendered as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void information(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, kApplicationTitle, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool confirm(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setTextFormat(Qt::PlainText);
        // Escape and the close box count as Cancel, so only an explicit OK returns true.
        return box.exec() == QMessageBox::Ok;
    }

    QString openFile(QWidget* parent, const FileDialogRequest& request) override
    {
        QFileDialog dialog(parent, request.title, request.initialPath, toQtFilter(request.filter));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Preselects the previous file by name, where the constructor's path argument alone would
        // only choose the folder to start in.
        if (!request.initialPath.isEmpty())
            dialog.selectFile(request.initialPath);
        const QStringList filters = dialog.nameFilters();
        // The list opens on the first filter of the request; the check protects first(), which
        // must not be called on an empty list.
        if (!filters.isEmpty())
            dialog.selectNameFilter(filters.first());
        // An empty string tells the caller that nothing was chosen.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    QString saveFile(QWidget* parent, const FileDialogRequest& request) override
    {
        QFileDialog dialog(parent, request.title, request.initialPath, toQtFilter(request.filter));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Replacing an existing file is asked by the caller, after it has
        // completed the name.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.initialPath.isEmpty())
            dialog.selectFile(request.initialPath);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // The name is returned as the dialog gives it; no default suffix is set here, so it may
        // lack an extension.
        return dialog.selectedFiles().first();
    }

    // Runs the caller's own dialog modally and returns its result code. Going through the service
    // lets an installed replacement answer instead.
    int exec(QDialog* dialog) override { return dialog->exec(); }

    std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) override
    {
        QFont font(initial.family);
        // QFont accepts only point sizes above zero; for anything else the default size stays.
        if (initial.pointSize > 0)
            font.setPointSize(initial.pointSize);
        font.setBold(initial.bold);
        font.setItalic(initial.italic);
        font.setUnderline(initial.underline);
        font.setStrikeOut(initial.strikeOut);
        QFontDialog dialog(font, parent);
        if (!initial.note.isEmpty()) {
            // The toolkit's own dialog, so that the note sits under its sample.
            dialog.setOption(QFontDialog::DontUseNativeDialog);
            // Owned by the dialog, which lives on the stack, so the label goes with it.
            auto* note = new QLabel(initial.note, &dialog);
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            note->setObjectName(QStringLiteral("FontNote"));
            // Rows count from 0, so rowCount() is the first free row: in a grid of 5 rows the note
            // goes to row 5, across all columns. A layout of another kind takes it at its end.
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
            else
                dialog.layout()->addWidget(note);
        }
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QFont chosen = dialog.selectedFont();
        // pointSize() is -1 for a font sized in pixels; passed back as the initial choice, that
        // value is skipped by the check above.
        return FontChoice{chosen.family(), chosen.pointSize(), chosen.bold(),
                          chosen.italic(), chosen.underline(), chosen.strikeOut()};
    }

    std::optional<StoredColor> chooseColor(QWidget* parent, StoredColor initial, const QString& title) override
    {
        const QColor chosen = QColorDialog::getColor(toQColor(initial), parent, title);
        // getColor reports a cancelled dialog as an invalid colour, which must not be converted:
        // it would read as black.
        if (!chosen.isValid())
            return std::nullopt;
        return toStoredColor(chosen);
    }
};

QtDialogService& realService()
{
    // Created at first use and kept until the program ends.
    static QtDialogService service;
    return service;
}

// Not owned: an installed service must outlive its use here, until another one or nullptr replaces
// it. Access is not synchronised.
DialogService* g_service = nullptr;

DialogService& current()
{
    return g_service ? *g_service : realService();
}

// What dialogs() hands out: it asks the service in use at each call, so an
// object that keeps it keeps following setDialogService.
class CurrentDialogService final : public DialogService {
public:
    void error(QWidget* parent, const QString& title, const QString& text) override
    {
        current().error(parent, title, text);
    }
    void information(QWidget* parent, const QString& text) override { current().information(parent, text); }
    bool confirm(QWidget* parent, const QString& text) override { return current().confirm(parent, text); }
    QString openFile(QWidget* parent, const FileDialogRequest& request) override
    {
        return current().openFile(parent, request);
    }
    QString saveFile(QWidget* parent, const FileDialogRequest& request) override
    {
        return current().saveFile(parent, request);
    }
    int exec(QDialog* dialog) override { return current().exec(dialog); }
    std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) override
    {
        return current().chooseFont(parent, initial);
    }
    std::optional<StoredColor> chooseColor(QWidget* parent, StoredColor initial, const QString& title) override
    {
        return current().chooseColor(parent, initial, title);
    }
};

}  // namespace

DialogService& dialogs()
{
    // Holds no state of its own, so one shared object serves every caller, and references to it
    // stay valid when the service changes.
    static CurrentDialogService service;
    return service;
}

void setDialogService(DialogService* service)
{
    g_service = service;
}

// Turns "Carts|*.aa;*.bb|All|*" into "Carts (*.aa *.bb);;All (*)": parts are taken in pairs of
// name and patterns, semicolons become blanks, and the entries are joined with ";;".
QString toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Testing i + 1 drops a last part without a partner, such as the empty one after a closing
    // "|". An empty filter splits into one part and so gives no entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    }
    if (entries.isEmpty())
        return QStringLiteral("(*)");  // no filter: every file
    return entries.join(QStringLiteral(";;"));
}

}  // namespace tafelton
