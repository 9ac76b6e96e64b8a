#pragma once

#include "app/dialogservice.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

namespace tafelton::test {

// Stands in for every dialog and message box: answers from scripts and
// records what was shown. Installed for its lifetime.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind;  // "error", "information", "confirm", "open", "save", "exec"
        QString title;
        QString text;
        FileDialogRequest request;
    };

    ScriptedDialogs() { setDialogService(this); }
    ~ScriptedDialogs() override { setDialogService(nullptr); }

    std::deque<QString> files;          // answers of open/save dialogs; empty string = Cancel
    std::deque<bool> confirmations;     // answers of questions; none left = Cancel
    std::function<int(QDialog*)> onExec = [](QDialog*) { return int(QDialog::Rejected); };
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

    QStringList kinds() const
    {
        QStringList result;
        for (const Shown& s : shown)
            result << s.kind;
        return result;
    }

private:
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
