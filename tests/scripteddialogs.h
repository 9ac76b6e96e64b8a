#pragma once

#include "gui/base/qtdialogs.h"
#include "models/base/dialogservice.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace tafelton::test {

// Stands in for every dialog and message box: answers from scripts and
// records what was shown. Installed for its lifetime.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind;  // "error", "information", "confirm", "open", "save", "exec", "font", "color"
        QString title;
        QString text;
        FileDialogRequest request;
    };

    ScriptedDialogs() { setDialogService(this); }
    ~ScriptedDialogs() override { setDialogService(nullptr); }

    std::deque<QString> files;       // answers of open/save dialogs; empty string = Cancel
    std::deque<bool> confirmations;  // answers of questions; none left = Cancel
    std::function<int(QDialog*)> onExec = [](QDialog*) { return int(QDialog::Rejected); };
    std::deque<std::optional<FontChoice>> fonts;    // answers of the font dialog; none left = Cancel
    std::deque<std::optional<StoredColor>> colors;  // answers of the colour dialog; none left = Cancel
    std::vector<FontChoice> fontsOffered;           // what each font dialog opened on
    std::vector<StoredColor> colorsOffered;         // what each colour dialog was preset with
    std::vector<Shown> shown;

    void error(QWidget*, const QString& title, const QString& text) override
    {
        shown.push_back({QStringLiteral("error"), title, text, {}});
    }
    void information(QWidget*, const QString& text) override
    {
        shown.push_back({QStringLiteral("information"), {}, text, {}});
    }
    bool confirm(QWidget*, const QString& text) override
    {
        shown.push_back({QStringLiteral("confirm"), {}, text, {}});
        if (confirmations.empty())
            return false;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    QString openFile(QWidget*, const FileDialogRequest& request) override
    {
        shown.push_back({QStringLiteral("open"), request.title, {}, request});
        return next();
    }
    QString saveFile(QWidget*, const FileDialogRequest& request) override
    {
        shown.push_back({QStringLiteral("save"), request.title, {}, request});
        return next();
    }
    int exec(QDialog* dialog) override
    {
        shown.push_back({QStringLiteral("exec"), dialog->windowTitle(), dialog->objectName(), {}});
        return onExec(dialog);
    }

    std::optional<FontChoice> chooseFont(QWidget*, const FontChoice& initial) override
    {
        shown.push_back({QStringLiteral("font"), {}, initial.family, {}});
        fontsOffered.push_back(initial);
        return take(fonts);
    }
    std::optional<StoredColor> chooseColor(QWidget*, StoredColor initial, const QString& title) override
    {
        shown.push_back({QStringLiteral("color"), title, {}, {}});
        colorsOffered.push_back(initial);
        return take(colors);
    }

    QStringList kinds() const
    {
        QStringList result;
        for (const Shown& s : shown)
            result << s.kind;
        return result;
    }

private:
    template <typename T>
    static std::optional<T> take(std::deque<std::optional<T>>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        std::optional<T> answer;
        answer.swap(answers.front());
        answers.pop_front();
        return answer;
    }

    QString next()
    {
        if (files.empty())
            return {};
        QString answer = files.front();
        files.pop_front();
        return answer;
    }
};

}  // namespace tafelton::test
